import { Button, Group, Paper, Stack, Text, TextInput, Title } from "@mantine/core";
import { isCompleteBackup, type DecodedRecording } from "../../decode";
import type { ReceivedTake } from "../takes/receivedTake";
import { resultSummary, resultTitle } from "../texts/resultTexts";
import classes from "./receive.module.css";

export interface ResultActions {
  readonly loadInStudio: () => void;
  readonly saveBackup: () => void;
  readonly saveKit: () => void;
  readonly saveRecording: () => void;
}

/** A final result: its title, what came through, the name it is saved under and what to do with it. */
export function ResultView(props: { result: DecodedRecording; takes: readonly ReceivedTake[]; name: string; onName: (name: string) => void; actions: ResultActions; busy: boolean }) {
  const { result, takes, name, onName, actions, busy } = props;
  const { title, body } = resultTitle(result);
  const complete = isCompleteBackup(result);
  return (
    <Paper withBorder p="md" className={classes.card} data-tone={complete ? "success" : "warning"} data-testid="receive-result">
      <Stack gap="xs">
        <Title order={4} data-testid="receive-result-title">
          {title}
        </Title>
        <Text size="sm">{body}</Text>
        <Stack gap={2} data-testid="receive-result-summary">
          {resultSummary(result, takes).map((line) => (
            <Text key={line} size="sm" c="dimmed" data-testid="receive-result-line">
              {line}
            </Text>
          ))}
        </Stack>
        <TextInput label="Name" value={name} onChange={(event) => onName(event.currentTarget.value)} maw={420} data-testid="receive-name" />
        <Group gap="sm" mt="xs">
          <Button onClick={actions.loadInStudio} disabled={busy} data-testid="receive-load-studio">
            Load in Studio
          </Button>
          <Button variant="light" onClick={actions.saveBackup} disabled={busy} data-testid="receive-save-backup">
            Save Backup to Library
          </Button>
          {result.patches.length > 0 && (
            <Button variant="light" onClick={actions.saveKit} disabled={busy} data-testid="receive-save-kit">
              Save Sounds Only (Kit)
            </Button>
          )}
          {takes.length > 0 && (
            <Button variant="default" onClick={actions.saveRecording} disabled={busy} data-testid="receive-save-wav">
              Save Recording WAV
            </Button>
          )}
        </Group>
      </Stack>
    </Paper>
  );
}
