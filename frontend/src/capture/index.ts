// Recording a device's transfer: the capture controller of one take, its recorders, the input
// list and the small components the receive pages show.
//
// A receive panel typically holds, for its lifetime:
//   const inputs = new InputStore();            // inputs.watch() while shown; inputs.refresh() on open
//   const capture = createCaptureController(PO32_CAPTURE);
//   capture.onOutcome((o) => …);                // "take" | "nothing-heard" | "failed"
// (createKeptCaptureController for a page whose takes go to the shell's decoders), and on
// Record: capture.start(inputs.getSnapshot().chosenId), explaining a rejection with
// inputs.explainStartError(error) (null: not an input error). It renders
// <InputDevicePicker store={inputs} />, and from useCaptureSnapshot(capture):
// <InputLevelMeter levels={s.levels} />, <CaptureStatus snapshot={s} profile={PO32_CAPTURE} />,
// <LevelHistory history={s.history} />.

import { CaptureController } from "./controller/captureController";
import type { CaptureClock } from "./controller/clock";
import type { CaptureProfile } from "./profile";
import type { KeptTake } from "./controller/take";
import { keptTake } from "./controller/takeForms";
import { CaptureRecorder } from "./recorders/captureRecorder";

export { CaptureController, InputLostError, type CapturePhase, type CaptureSnapshot } from "./controller/captureController";
export type { CaptureOutcome, CaptureTake, KeptTake, StartedBy, TakeEnd, TakeInfo } from "./controller/take";
export { PO32_CAPTURE, po33CaptureProfile, ARMED_TEXTS, STOP_TAKE_CONFIRM, waitWords, type CaptureProfile, type CaptureTexts } from "./profile";
export { InputRefusedError, EngineStartError, ENGINE_DIDNT_START } from "./recorders/refusals";
export type { Recorder, LevelReport, RecorderEnd, RecordedAudio, KeptAudio } from "./recorders/recorder";
export { inputErrorKind, inputErrorText, DISCONNECTED_TEXT, type InputErrorKind, type InputErrorText } from "./rules/inputErrors";
export { HISTORY_SLICES } from "./rules/levelHistory";

/** A controller for takes of `profile` on the app's recorder (native, else the web view). */
export function createCaptureController(profile: CaptureProfile, clock?: CaptureClock): CaptureController {
  return new CaptureController({ profile, recorder: new CaptureRecorder(profile.channels, (rate) => profile.limitS(rate)), clock });
}

/**
 * The same, for a page whose takes go to the shell's decoders: with native capture the samples
 * stay in the shell (KeptTake.kept) and are never carried through the web view unless asked for.
 */
export function createKeptCaptureController(profile: CaptureProfile, clock?: CaptureClock): CaptureController<KeptTake> {
  return new CaptureController({ profile, recorder: new CaptureRecorder(profile.channels, (rate) => profile.limitS(rate)), clock, takeForm: keptTake });
}
export { InputStore, type InputsSnapshot } from "./inputs/inputStore";
export { DEFAULT_INPUT_LABEL, UNNAMED_HINT, type InputOption } from "./inputs/inputList";
export { InputDevicePicker } from "./components/InputDevicePicker";
export { InputLevelMeter } from "./components/InputLevelMeter";
export { LevelHistory } from "./components/LevelHistory";
export { CaptureStatus } from "./components/CaptureStatus";
export { useCaptureSnapshot, useInputs } from "./components/hooks";
