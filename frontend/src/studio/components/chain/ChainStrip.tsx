import { ActionIcon, Group, Paper, Text, Tooltip, UnstyledButton } from "@mantine/core";
import type { Pattern } from "../../model/types";
import { patternTag } from "../soundNames";
import { hasSteps } from "./patternSummary";
import classes from "./chain.module.css";

interface Props {
  chain: readonly number[];
  patterns: readonly Pattern[];
  /** The demo style of each pattern while it is unchanged. */
  labels: readonly (string | null)[];
  currentPattern: number;
  onView: (pattern: number) => void;
  onMove: (index: number, delta: -1 | 1) => void;
  onRemove: (index: number) => void;
}

/** The chain in play order: each entry can be viewed, moved a place either way or removed. */
export function ChainStrip({ chain, patterns, labels, currentPattern, onView, onMove, onRemove }: Props) {
  return (
    <div className={classes.strip} role="list" aria-label="Chain">
      {chain.map((number, index) => {
        const caption = labels[number - 1] ?? (hasSteps(patterns[number - 1]) ? "" : "rest");
        return (
          <Paper key={index} className={classes.entry} withBorder radius="md" role="listitem" data-current={number === currentPattern || undefined} data-testid={`chain-entry-${index}`}>
            <Text size="xs" c="dimmed" className={classes.entryOrder}>{index + 1}</Text>
            <Tooltip label={`View Pattern ${number}`} openDelay={400}>
              <UnstyledButton className={classes.entryFace} aria-label={`View Pattern ${number}`} onClick={() => onView(number)} data-testid={`chain-entry-view-${index}`}>
                <span className={classes.entryTag}>{patternTag(number)}</span>
                <span className={classes.entryCaption}>{caption}</span>
              </UnstyledButton>
            </Tooltip>
            <Group gap={2} justify="center" wrap="nowrap">
              <ActionIcon size="sm" variant="subtle" color="gray" aria-label="Move Earlier" disabled={index === 0} onClick={() => onMove(index, -1)} data-testid={`chain-earlier-${index}`}>‹</ActionIcon>
              <ActionIcon size="sm" variant="subtle" color="gray" aria-label="Move Later" disabled={index === chain.length - 1} onClick={() => onMove(index, 1)} data-testid={`chain-later-${index}`}>›</ActionIcon>
              <ActionIcon size="sm" variant="subtle" color="red" aria-label={`Remove Pattern ${number} from the chain`} onClick={() => onRemove(index)} data-testid={`chain-remove-${index}`}>×</ActionIcon>
            </Group>
          </Paper>
        );
      })}
    </div>
  );
}
