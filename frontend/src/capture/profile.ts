// Capture profiles: what differs between recording a PO-32 backup (mono, 40 s) and a PO-33
// backup (stereo, up to 270 s). A profile carries its own texts so each page words its take.

import { monoRecordingCap, stereoArmedWait, stereoRecordingLimit } from "./rules/limits";

export interface CaptureTexts {
  /** Lead-in title, body and the words after the seconds count. */
  readonly leadInTitle: string;
  readonly leadInBody: string;
  readonly leadInUnit: string;
  readonly armedTitle: string;
  readonly armedBody: string;
  /** The note under the armed state, for an armed wait of `time`. */
  waitNote(time: string): string;
  readonly silenceNote: string;
  readonly nothingHeardTitle: string;
  nothingHeardBody(time: string): string;
}

export interface CaptureProfile {
  /** The device's display name, with a non-breaking hyphen ("PO‑32"). */
  readonly device: string;
  readonly channels: 1 | 2;
  /** The expected longest transfer, in seconds. */
  readonly budgetS: number;
  /** Longest wait for the transfer after the lead-in, at `sampleRate`, in whole seconds. */
  armedWaitS(sampleRate: number): number;
  /** Longest take at `sampleRate`, in seconds: the recorder's cap. */
  limitS(sampleRate: number): number;
  readonly texts: CaptureTexts;
}

/** The question before a running take is stopped by hand. */
export const STOP_TAKE_CONFIRM = {
  title: "Stop Recording?",
  confirm: "Stop and Keep Take",
  cancel: "Keep Recording",
} as const;

const PO32_ARMED_WAIT_S = 75;
const PO32_BUDGET_S = 40;

/** The texts shared by both devices' armed state. */
export const ARMED_TEXTS = {
  armedTitle: "Waiting for Sound",
  armedBody: "Recording starts when the sound does.",
  waitNote: (time: string) => `Waits up to ${time}. If your input is quiet, press Record Now to start without waiting.`,
  silenceNote: "Stops by itself after 5 seconds of silence.",
  nothingHeardTitle: "Nothing Heard",
} as const;

export const PO32_CAPTURE: CaptureProfile = {
  device: "PO\u201132",
  channels: 1,
  budgetS: PO32_BUDGET_S,
  armedWaitS: () => PO32_ARMED_WAIT_S,
  limitS: () => monoRecordingCap(PO32_BUDGET_S, PO32_ARMED_WAIT_S),
  texts: {
    ...ARMED_TEXTS,
    leadInTitle: "Stabilising Input",
    leadInBody: "Don't press anything on the PO\u201132 yet.",
    leadInUnit: "seconds until you start the backup",
    nothingHeardBody: (time) =>
      `Nothing came in from the PO\u201132 in ${time}, so nothing was recorded. Check you pressed write + sound, and the PO\u201132 is close to the microphone or its output runs to the input you chose with its volume up, then try again.`,
  },
};

/**
 * The stereo profile of a PO-33 backup with that page's texts: budget 270 s, limit R and the
 * armed wait R leaves.
 */
export function po33CaptureProfile(texts: CaptureTexts): CaptureProfile {
  return { device: "PO\u201133", channels: 2, budgetS: 270, armedWaitS: stereoArmedWait, limitS: stereoRecordingLimit, texts };
}

/** A wait in words: "75 seconds" reads "1 min 15 s", "40 seconds" reads "40 s". */
export function waitWords(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  const minutes = Math.floor(whole / 60);
  const rest = whole % 60;
  if (minutes === 0) return `${rest} s`;
  return rest === 0 ? `${minutes} min` : `${minutes} min ${rest} s`;
}
