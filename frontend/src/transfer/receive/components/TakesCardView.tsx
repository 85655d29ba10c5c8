import { Button, Group, List, Paper, Stack, Text, Title } from "@mantine/core";
import type { TakeRow, TakesCard } from "../takes/receiveState";
import { takeRowText, takesCardTexts, takesHeading } from "../texts/takesTexts";
import classes from "./receive.module.css";

export interface TakesCardActions {
  /** "Record Take {n}", when another take can help. */
  readonly recordTake?: { readonly number: number; readonly run: () => void };
  readonly useWhatCameThrough?: () => void;
  readonly useTake?: { readonly number: number; readonly run: () => void };
  readonly saveWavs?: { readonly takes: number; readonly run: () => void };
  readonly startOver?: () => void;
}

function tone(card: TakesCard): "success" | "warning" | "error" {
  if (card.kind === "recovered") return "success";
  return card.kind === "differentBackup" || card.kind === "disagree" || card.kind === "stillMissing" ? "error" : "warning";
}

/** The takes card: what happened to the takes, one row per take, and what can be done next. */
export function TakesCardView({ card, rows, actions, busy }: { card: TakesCard; rows: readonly TakeRow[]; actions: TakesCardActions; busy: boolean }) {
  const texts = takesCardTexts(card);
  return (
    <Paper withBorder p="md" className={classes.card} data-tone={tone(card)} data-testid="takes-card" data-card={card.kind}>
      <Stack gap="xs">
        <Text size="xs" c="dimmed" tt="uppercase" fw={600} data-testid="takes-card-heading">
          {takesHeading(Math.max(1, rows.length))}
        </Text>
        <Title order={4} data-testid="takes-card-title">
          {texts.title}
        </Title>
        <Text size="sm" data-testid="takes-card-body">
          {texts.body}
        </Text>
        {texts.advice && (
          <Text size="sm" c="dimmed" data-testid="takes-card-advice">
            {texts.advice}
          </Text>
        )}
        <List size="sm" spacing={2} data-testid="takes-card-rows">
          {rows.map((row, index) => (
            <List.Item key={index} data-testid="takes-card-row">
              <Text span size="sm" fw={600}>
                Take {index + 1}:
              </Text>{" "}
              {takeRowText(row)}
            </List.Item>
          ))}
        </List>
        <Group gap="sm" mt="xs">
          {actions.recordTake && (
            <Button onClick={actions.recordTake.run} disabled={busy} data-testid="takes-record">
              Record Take {actions.recordTake.number}
            </Button>
          )}
          {actions.useTake && (
            <Button onClick={actions.useTake.run} disabled={busy} data-testid="takes-use-take">
              Use Take {actions.useTake.number}
            </Button>
          )}
          {actions.useWhatCameThrough && (
            <Button variant="light" onClick={actions.useWhatCameThrough} disabled={busy} data-testid="takes-use-what-came-through">
              Use What Came Through
            </Button>
          )}
          {actions.saveWavs && (
            <Button variant="default" onClick={actions.saveWavs.run} disabled={busy} data-testid="takes-save-wavs">
              {actions.saveWavs.takes === 1 ? "Save WAV" : "Save WAVs"}
            </Button>
          )}
          {actions.startOver && (
            <Button variant="subtle" color="red" onClick={actions.startOver} disabled={busy} data-testid="takes-start-over">
              Start Over
            </Button>
          )}
        </Group>
      </Stack>
    </Paper>
  );
}
