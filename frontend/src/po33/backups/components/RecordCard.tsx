import { Button, Group, List, Paper, Stack, Title } from "@mantine/core";
import { CaptureStatus, InputDevicePicker, InputLevelMeter, LevelHistory, type CaptureSnapshot } from "../../../capture";
import type { InputStore } from "../../../capture";
import { PO33_CAPTURE } from "../backupsSession";
import { OPEN_WAV, RECORD_STEPS, RECORD_TITLE } from "../texts";
import { STEREO_INPUT } from "../../shared";
import { OpenWavButton } from "../../../transfer/receive/components/OpenWavButton";

interface Props {
  snapshot: CaptureSnapshot;
  inputs: InputStore;
  busy: boolean;
  onRecord(): void;
  onRecordNow(): void;
  onStop(): void;
  onFile(file: File): void;
  onDropFailed(error: unknown): void;
}

/** "Back Up a PO-33": the steps, the stereo input, its level, and the take while it runs. */
export function RecordCard({ snapshot, inputs, busy, onRecord, onRecordNow, onStop, onFile, onDropFailed }: Props) {
  const capturing = snapshot.phase !== "idle";
  return (
    <Paper withBorder p="md" data-testid="po33-record" data-capture={snapshot.phase}>
      <Stack gap="sm">
        <Title order={3}>{RECORD_TITLE}</Title>
        <List type="ordered" size="sm" spacing={2}>
          {RECORD_STEPS.map((step) => (
            <List.Item key={step}>{step}</List.Item>
          ))}
        </List>
        <InputDevicePicker store={inputs} disabled={capturing} {...STEREO_INPUT} />
        <InputLevelMeter levels={snapshot.levels} />
        <Group gap="sm" align="center">
          {!capturing && (
            <Button onClick={onRecord} disabled={busy} data-testid="po33-record-button">
              Record
            </Button>
          )}
          {(snapshot.phase === "lead-in" || snapshot.phase === "armed") && (
            <Button variant="light" onClick={onRecordNow} data-testid="po33-record-now">
              Record Now
            </Button>
          )}
          {capturing && (
            <Button color="red" variant="light" onClick={onStop} disabled={snapshot.phase === "starting" || snapshot.phase === "stopping"} data-testid="po33-stop">
              Stop
            </Button>
          )}
          <OpenWavButton onFile={onFile} onDropFailed={onDropFailed} disabled={busy || capturing} label={OPEN_WAV.button} accept={OPEN_WAV.accept} testId="po33" />
        </Group>
        {capturing && (
          <Stack gap="xs" data-testid="po33-capturing">
            <CaptureStatus snapshot={snapshot} profile={PO33_CAPTURE} />
            {snapshot.phase === "recording" && <LevelHistory history={snapshot.history} />}
          </Stack>
        )}
      </Stack>
    </Paper>
  );
}
