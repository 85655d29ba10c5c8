import { Alert, Button, Group, Stack, Text } from "@mantine/core";
import { TAKES, RESULT } from "../texts";

interface Props {
  title: string;
  text: string;
  tone: "takes" | "failed";
  /** "Record Take {n}" when another take is wanted. */
  recordTake: number | null;
  onRecord(): void;
  onStartOver?: () => void;
  /** "Save Recording WAV" for a take that didn't give a backup. */
  onSaveRecording?: () => void;
  busy: boolean;
}

/** A take that didn't finish the backup: what happened, and what to do next. */
export function MessageCard({ title, text, tone, recordTake, onRecord, onStartOver, onSaveRecording, busy }: Props) {
  return (
    <Alert color={tone === "failed" ? "red" : "yellow"} title={title} data-testid={tone === "failed" ? "po33-failed" : "po33-takes"}>
      <Stack gap="xs">
        <Text size="sm" data-testid="po33-message">
          {text}
        </Text>
        <Group gap="sm">
          {recordTake !== null && (
            <Button size="xs" onClick={onRecord} disabled={busy} data-testid="po33-record-take">
              {TAKES.recordTake(recordTake)}
            </Button>
          )}
          {onSaveRecording && (
            <Button size="xs" variant="default" onClick={onSaveRecording} disabled={busy} data-testid="po33-save-recording">
              {RESULT.saveRecording}
            </Button>
          )}
          {onStartOver && (
            <Button size="xs" variant="subtle" color="red" onClick={onStartOver} disabled={busy} data-testid="po33-start-over">
              {TAKES.startOver}
            </Button>
          )}
        </Group>
      </Stack>
    </Alert>
  );
}
