// What a finished take hands to its page.

import type { RecorderEndReason } from "../recorders/recorder";

export type StartedBy = "sound" | "manual";
/** "user": stopped by hand; "silence": five quiet seconds; or why the recorder stopped. */
export type TakeEnd = "user" | "silence" | RecorderEndReason;

export interface CaptureTake {
  /** Left and right samples; a mono take has the same array on both sides. */
  readonly left: Float32Array;
  readonly right: Float32Array;
  readonly sampleRate: number;
  readonly source: "mic";
  /** The input's display name. */
  readonly name: string;
  /** Increases with every take of the app's lifetime. */
  readonly sequence: number;
  /** Null when the take was stopped before any start was seen (the whole recording is kept). */
  readonly startedBy: StartedBy | null;
  readonly endedBy: TakeEnd;
  /** The recorder's words when it stopped by itself ("full", "lost", "memory"). */
  readonly endMessage?: string;
}

export type CaptureOutcome =
  | { readonly kind: "take"; readonly take: CaptureTake }
  | { readonly kind: "nothing-heard"; readonly waitedS: number }
  | { readonly kind: "failed"; readonly error: unknown };
