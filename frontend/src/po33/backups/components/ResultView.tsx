import { Alert, Button, Group, Stack, Text, TextInput, Title } from "@mantine/core";
import type { DoneView } from "../backupsState";
import { saveRawBytes, saveRecordingWavs, saveSoundWav } from "../exports";
import { filledCounts, secondsText } from "../slots";
import { takesToSave } from "../takesToSave";
import { RESULT, TAKES } from "../texts";
import { SaveBackupButton } from "../../saved";
import { SlotGrid } from "./SlotGrid";

interface Props {
  view: DoneView;
  onName(name: string): void;
  onSaved(): void;
  onNewBackup(): void;
}

/** What a decoded backup holds, its exports, and the library's "Save to Library". */
export function ResultView({ view, onName, onSaved, onNewBackup }: Props) {
  const { result } = view;
  const counts = filledCounts(result.inspection);
  const recordings = view.takes.length > 1 ? view.takes.map((take) => take.wav) : view.recordingWav ? [view.recordingWav] : [];
  return (
    <Stack gap="md" data-testid="po33-result" data-source={view.source} data-restorable={!view.cantRestore}>
      <div>
        <Title order={3}>{RESULT.title}</Title>
        <Text size="sm" data-testid="po33-result-summary">
          {RESULT.summary(counts.patterns, counts.sounds)}
        </Text>
        <Text size="sm" c="dimmed" data-testid="po33-result-duration">
          {RESULT.duration(secondsText(result.report.frames, result.report.sampleRate), result.report.sampleRate)}
        </Text>
      </div>
      {view.note && (
        <Text size="sm" data-testid="po33-result-note">
          {view.note}
        </Text>
      )}
      {view.damaged && (
        <Alert color="yellow" title={RESULT.damagedTitle} data-testid="po33-result-damaged">
          {RESULT.damagedText}
        </Alert>
      )}
      {view.cantRestore && (
        <Alert color="yellow" data-testid="po33-result-cant-restore">
          {TAKES.cantRestore}
        </Alert>
      )}
      <Group gap="sm" align="flex-end">
        <TextInput label="Name" value={view.name} onChange={(event) => onName(event.currentTarget.value)} w={320} data-testid="po33-result-name" />
        {/* The library's part of the page: saving the backup and everything after it. */}
        <SaveBackupButton
          result={result}
          name={view.name}
          source={view.source}
          recordingWav={view.recordingWav ?? undefined}
          takes={view.takes.length > 1 ? takesToSave(result, view.takes) : undefined}
          onSaved={onSaved}
        />
        {recordings.length > 0 && (
          <Button variant="default" onClick={() => void saveRecordingWavs(view.recordedAt, recordings)} data-testid="po33-save-recording">
            {RESULT.saveRecording}
          </Button>
        )}
        <Button variant="subtle" onClick={onNewBackup} data-testid="po33-new-backup">
          {RESULT.newBackup}
        </Button>
      </Group>
      <SlotGrid
        inspection={result.inspection}
        onWav={(index) => void saveSoundWav(view.name, result.body, index)}
        onRawBytes={(kind, index) => void saveRawBytes(view.name, result.body, kind, index)}
      />
    </Stack>
  );
}
