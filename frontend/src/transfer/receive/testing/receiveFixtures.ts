import type { DecodedRecording, TakeReport, TakesDecode } from "../../decode";
import { defaultParams } from "../../../studio/model/params";
import type { ReceivedTake } from "../takes/receivedTake";

// Small readings and takes for the receive side's tests.

export const patch = (instrument: number, side: 0 | 1) => ({ instrument, side, params: defaultParams() });
export const pattern = (patternNumber: number) => ({ patternNumber, steps: [{ step: 0, instrument: 1, fillRate: 1, accent: false, morph: null }] });
export const STATE = { tempo: 124, swingTimes12: 0, patternNumbers: [0, 1] };

const everyEnd = Array.from({ length: 32 }, (_, i) => patch(1 + (i >> 1), (i & 1) as 0 | 1));

/** A whole backup read cleanly, with `overrides` applied. */
export function reading(overrides: Partial<DecodedRecording> = {}): DecodedRecording {
  return { patches: everyEnd, patterns: [pattern(0), pattern(1)], state: STATE, done: true, recovery: null, ...overrides };
}

/** A backup that broke off after sound 5. */
export const BROKEN_OFF = reading({ patches: everyEnd.slice(0, 10), patterns: [], state: null, done: false });

export const FULL: TakeReport = { gaps: [], reachedEnd: true };
export const brokeOffAt = (startSeconds: number): TakeReport => ({ gaps: [{ startSeconds, endSeconds: null }], reachedEnd: false });
export const gapAt = (startSeconds: number): TakeReport => ({ gaps: [{ startSeconds, endSeconds: startSeconds + 1 }], reachedEnd: true });

export function takesDecode(overrides: Partial<TakesDecode>): TakesDecode {
  return { outcome: "complete", decode: reading(), missing: [], refusal: null, noTransferTake: null, takes: [], ...overrides };
}

let sequence = 0;

/** A 30-second take at a low rate, so a failed comparison prints quickly. */
export function take(source: "mic" | "file" = "mic", overrides: Partial<ReceivedTake> = {}): ReceivedTake {
  sequence++;
  return {
    sequence,
    samples: new Float32Array(3000),
    sampleRate: 100,
    source,
    name: `Take ${sequence}`,
    recordedAt: Date.UTC(2026, 11, 15, 9, 5, 7),
    peak: 0.5,
    ...overrides,
  };
}
