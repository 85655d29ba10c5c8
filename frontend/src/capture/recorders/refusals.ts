// Inputs the stereo recorder won't record, and an audio engine that won't run. The pages word
// these themselves (the PO-33 page has its own texts for a mono input and a refused rate).

/** Lowest (exclusive) and highest input rates the stereo recorder accepts. */
export const STEREO_MIN_RATE_EXCLUSIVE = 36000;
export const STEREO_MAX_RATE = 96000;

export class InputRefusedError extends Error {
  override readonly name = "InputRefusedError";
  constructor(
    readonly refusal: "mono" | "rate",
    /** The input's rate, for "rate". */
    readonly rate?: number,
  ) {
    super(refusal === "mono" ? "mono input" : `input runs at ${rate} Hz`);
  }
}

export const ENGINE_DIDNT_START = "The audio input didn't start. Tap Record again.";

/** Raised when the web view's audio engine doesn't run for the recorder. */
export class EngineStartError extends Error {
  override readonly name = "EngineStartError";
  constructor() {
    super(ENGINE_DIDNT_START);
  }
}

/**
 * The stereo recorder's check of what the input reports. WebKitGTK reports a rate of 0 and no
 * channel count for every input, so only a positive reported value can refuse it.
 */
export function stereoRefusal(settings: { channelCount?: number; sampleRate?: number }): InputRefusedError | null {
  if (settings.channelCount === 1) return new InputRefusedError("mono");
  const rate = settings.sampleRate ?? 0;
  if (rate > 0 && (rate <= STEREO_MIN_RATE_EXCLUSIVE || rate > STEREO_MAX_RATE)) return new InputRefusedError("rate", rate);
  return null;
}
