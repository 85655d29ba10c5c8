import { Badge, Button, Group, Paper, Text, UnstyledButton } from "@mantine/core";
import { memo } from "react";
import type { Pattern } from "../../model/types";
import { patternTag } from "../soundNames";
import { LaneMiniView } from "./LaneMiniView";
import classes from "./chain.module.css";

interface Props {
  number: number;
  pattern: Pattern;
  label: string | null;
  current: boolean;
  /** How often the pattern is in the chain. */
  uses: number;
  full: boolean;
  onChoose: (number: number) => void;
  onAdd: (number: number) => void;
}

/**
 * One of the 16 patterns: its lanes at a glance, tapped to choose it, and a button that chains it.
 * Memoised: a chain edit repaints only the cards whose count or state changed.
 */
export const PatternCard = memo(function PatternCard({ number, pattern, label, current, uses, full, onChoose, onAdd }: Props) {
  return (
    <Paper className={classes.card} withBorder radius="md" p="xs" data-current={current || undefined} data-testid={`chain-pattern-${number}`}>
      <UnstyledButton className={classes.cardFace} aria-label={`Pattern ${number}${label ? `, ${label}` : ""}`} aria-pressed={current} onClick={() => onChoose(number)}>
        <Group justify="space-between" gap={4} wrap="nowrap" mb={4}>
          <Text size="sm" fw={700} className={classes.cardTag}>{patternTag(number)}</Text>
          {label && <Badge size="xs" variant="light">{label}</Badge>}
          {uses > 0 && <Badge size="xs" variant="outline" color="gray" title={`In the chain ${uses} times`}>×{uses}</Badge>}
        </Group>
        <LaneMiniView pattern={pattern} />
      </UnstyledButton>
      <Button size="compact-xs" variant="light" fullWidth mt={6} disabled={full} onClick={() => onAdd(number)} data-testid={`chain-add-${number}`}>
        + Pattern {number}
      </Button>
    </Paper>
  );
});
