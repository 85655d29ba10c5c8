// What the PO-33 decode commands answer, as the pages read it.

export interface Po33Slot {
  readonly index: number;
  /** 0 for an empty slot. */
  readonly bytes: number;
}

export type Po33Inspection = { bodyBytes: number; patterns: { index: number; bytes: number }[]; sounds: { index: number; bytes: number }[] };

export interface Po33Joined {
  take: number;
  startFrame: number;
  endFrame: number;
  /** How far the stretch's carrier (left, right) is turned, in full turns, to keep its phase running across the cut. */
  carrierTurns?: readonly [number, number];
}

export type Po33DecodeResult = {
  report: { sampleRate: number; frames: number } & Record<string, unknown>;
  inspection: Po33Inspection;
  merge?: { takes: number[]; joined: Po33Joined[] };
  /** The raw backup body. */
  body: Uint8Array;
};

/**
 * Where a decode stands. `stage` is the back end's step ("reading" the WAV, "finding" the
 * signal, "demodulating", "locking" onto the start, "parsing" the body, "merging" takes);
 * `fraction` runs 0..1 over the whole command and never goes back.
 */
export interface Po33Progress {
  readonly stage: Po33Stage;
  readonly fraction: number;
}

export type Po33Stage = "reading" | "finding" | "demodulating" | "locking" | "parsing" | "merging";
