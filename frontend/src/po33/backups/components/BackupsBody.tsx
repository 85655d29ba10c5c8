import { Alert, Button, Paper, Stack, Text } from "@mantine/core";
import { useNavigate } from "react-router";
import type { CaptureSnapshot, InputStore } from "../../../capture";
import type { BackupsFlow } from "../backupsFlow";
import type { BackupsState } from "../backupsState";
import { saveRecordingWavs } from "../exports";
import { handToPo32 } from "../po32Handoff";
import { PO32_HANDOFF, TAKES } from "../texts";
import { DecodeProgress } from "./DecodeProgress";
import { MessageCard } from "./MessageCard";
import { RecordCard } from "./RecordCard";
import { ResultView } from "./ResultView";

export interface BodyActions {
  record(): void;
  recordNow(): void;
  stop(): void;
  openFile(file: File): void;
  dropFailed(error: unknown): void;
  startOver(): void;
  /** "Back Up Another": asks first while the result isn't saved. */
  newBackup(): void;
}

interface Props {
  state: BackupsState;
  snapshot: CaptureSnapshot;
  inputs: InputStore;
  flow: BackupsFlow;
  actions: BodyActions;
}

/** The recorder, then whatever the last take or file gave: progress, a takes card, an error or the result. */
export function BackupsBody({ state, snapshot, inputs, flow, actions }: Props) {
  const navigate = useNavigate();
  const view = state.view;
  const capturing = snapshot.phase !== "idle";
  const busy = view.kind === "processing";
  return (
    <>
      {view.kind !== "done" && (
        <RecordCard
          snapshot={snapshot}
          inputs={inputs}
          busy={busy}
          onRecord={actions.record}
          onRecordNow={actions.recordNow}
          onStop={actions.stop}
          onFile={actions.openFile}
          onDropFailed={actions.dropFailed}
        />
      )}
      {state.unsafe && (
        <Alert color="red" data-testid="po33-takes-unsafe">
          {TAKES.unsafe}
        </Alert>
      )}
      {!capturing && view.kind === "processing" && (
        <Paper withBorder p="md">
          <DecodeProgress label={view.label} fraction={view.fraction} />
        </Paper>
      )}
      {!capturing && view.kind === "takes" && (
        <MessageCard
          tone="takes"
          title={view.title}
          text={view.text}
          recordTake={view.recordTake}
          onRecord={actions.record}
          onStartOver={state.takes.length > 0 ? actions.startOver : undefined}
          busy={busy}
        />
      )}
      {!capturing && view.kind === "failed" && (
        <MessageCard
          tone="failed"
          title={view.title}
          text={view.text}
          recordTake={view.recordTake}
          onRecord={actions.record}
          onStartOver={state.takes.length > 0 ? actions.startOver : undefined}
          onSaveRecording={view.recordingWav ? () => void saveRecordingWavs(view.recordedAt, [view.recordingWav as Uint8Array]) : undefined}
          busy={busy}
        />
      )}
      {view.kind === "po32" && (
        <Alert color="grape" title={PO32_HANDOFF.title} data-testid="po33-po32-backup">
          <Stack gap="xs">
            <Text size="sm">{PO32_HANDOFF.body}</Text>
            <div>
              <Button
                size="xs"
                onClick={() => {
                  handToPo32(view.file);
                  flow.show({ kind: "idle" });
                  navigate("/transfer");
                }}
                data-testid="po33-open-transfer"
              >
                {PO32_HANDOFF.action}
              </Button>
            </div>
          </Stack>
        </Alert>
      )}
      {view.kind === "done" && (
        <Paper withBorder p="md">
          <ResultView view={view} onName={(name) => flow.dispatch({ type: "rename", name })} onSaved={() => void flow.markSaved()} onNewBackup={actions.newBackup} />
        </Paper>
      )}
    </>
  );
}
