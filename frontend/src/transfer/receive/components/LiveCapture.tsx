import { Stack } from "@mantine/core";
import { useSyncExternalStore } from "react";
import { CaptureStatus, InputLevelMeter, LevelHistory, PO32_CAPTURE, type CaptureController, type CaptureSnapshot } from "../../../capture";

// The parts of the panel that follow a running take. Levels come about fifty times a second;
// each part re-renders only when what it shows changes, so the rest of the panel stays still.

/** One field of the take's state; re-renders only when it changes (fields are values or kept arrays). */
export function useCaptureField<T, K>(capture: CaptureController<T>, pick: (snapshot: CaptureSnapshot<T>) => K): K {
  return useSyncExternalStore(capture.subscribe, () => pick(capture.getSnapshot()));
}

export function LiveInputLevel<T>({ capture }: { capture: CaptureController<T> }) {
  return <InputLevelMeter levels={useCaptureField(capture, (s) => s.levels)} />;
}

/** The take's phase in words and, while recording, its level history. */
export function LiveCaptureStatus<T>({ capture }: { capture: CaptureController<T> }) {
  // Re-rendered when what the status shows changes; the status then reads the snapshot as it stands.
  useCaptureField(capture, (s) => `${s.phase} ${s.leadInSecondsLeft} ${s.elapsedS} ${s.armedWaitS}`);
  const phase = capture.getSnapshot().phase;
  const history = useCaptureField(capture, (s) => s.history);
  return (
    <Stack gap="xs" data-testid="receive-capturing">
      <CaptureStatus snapshot={capture.getSnapshot()} profile={PO32_CAPTURE} />
      {phase === "recording" && <LevelHistory history={history} />}
    </Stack>
  );
}
