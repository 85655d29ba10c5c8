import { Alert, Button, Group, Stack, Stepper, Text } from "@mantine/core";
import { useEffect, useState } from "react";
import { CaptureStatus, InputDevicePicker, InputLevelMeter, useCaptureSnapshot } from "../../capture";
import { AppModal } from "../../shell/frame/AppModal";
import type { SavedBackup } from "../saved/backupRecord";
import { STEREO_INPUT } from "../shared";
import { checkStep, type CheckState } from "./checkFlow";
import { CHECK_CAPTURE, CheckSession } from "./checkSession";
import { checkResultText, CHECK_TEXTS as T } from "./checkTexts";
import { useFlow } from "./useFlow";
import { Working } from "./Working";

/** "Check the Restore": back the unit up again, then compare what came back with what was sent. */
export function CheckRestoreDialog({ backup, onClose }: { backup: SavedBackup; onClose(): void }) {
  const [session] = useState(() => new CheckSession(backup));
  const { inputs, capture } = session.deps;
  useEffect(() => {
    void inputs.refresh();
    const unwatch = inputs.watch();
    const detach = session.attach();
    return () => {
      unwatch();
      detach();
    };
  }, [session, inputs]);
  const state = useFlow(session.flow);
  const snapshot = useCaptureSnapshot(capture);

  return (
    <AppModal opened onClose={onClose} title={`${T.title}: ${backup.name}`} size="lg">
      <Stack gap="md" data-testid="check-dialog" data-phase={state.phase}>
        <Stepper active={checkStep(state)} size="sm">
          <Stepper.Step label={T.steps[0]} />
          <Stepper.Step label={T.steps[1]} />
        </Stepper>
        {state.phase === "check-ready" && (
          <>
            <Text size="sm">{T.intro}</Text>
            {state.notice && (
              <Alert color="red" variant="light" title={state.notice.title} data-testid="check-notice">
                {state.notice.body}
              </Alert>
            )}
            <InputDevicePicker store={inputs} {...STEREO_INPUT} />
            <Group justify="flex-end">
              <Button onClick={() => void session.record()} data-testid="check-record">
                {T.record}
              </Button>
            </Group>
          </>
        )}
        {state.phase === "recording" && (
          <>
            <CaptureStatus snapshot={snapshot} profile={CHECK_CAPTURE} />
            <InputLevelMeter levels={snapshot.levels} />
            <Group justify="flex-end">
              <Button color="red" onClick={() => session.stop()} data-testid="check-stop">
                {T.stop}
              </Button>
            </Group>
          </>
        )}
        {state.phase === "processing" && <Working text={T.comparing} />}
        <CheckResultView state={state} onAgain={() => session.again()} onClose={onClose} />
      </Stack>
    </AppModal>
  );
}

function CheckResultView({ state, onAgain, onClose }: { state: CheckState; onAgain(): void; onClose(): void }) {
  if (!("result" in state)) return null;
  const text = checkResultText(state.result, state.note);
  return (
    <>
      <Alert color={text.color} variant="light" title={text.title} data-testid="check-result">
        {text.body}
      </Alert>
      <Group justify="flex-end" gap="xs">
        <Button variant="default" onClick={onClose}>
          {T.close}
        </Button>
        <Button onClick={onAgain} data-testid="check-again">
          {T.again}
        </Button>
      </Group>
    </>
  );
}
