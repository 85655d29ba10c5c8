// What a finished take hands to its page.

import type { FrameRange } from "../rules/keptPart";
import type { RecorderEndReason } from "../recorders/recorder";

export type StartedBy = "sound" | "manual";
/** "user": stopped by hand; "silence": five quiet seconds; or why the recorder stopped. */
export type TakeEnd = "user" | "silence" | RecorderEndReason;

/** What a finished take says of itself, wherever its samples are. */
export interface TakeInfo {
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

export interface CaptureTake extends TakeInfo {
  /** Left and right samples; a mono take has the same array on both sides. */
  readonly left: Float32Array;
  readonly right: Float32Array;
}

/**
 * A finished take whose samples may have stayed in the shell (native capture), for a page that
 * hands them to the shell's own decoders and so need never carry them through the web view.
 */
export interface KeptTake extends TakeInfo {
  readonly frames: number;
  /** The largest sample magnitude, either channel. */
  readonly peak: number;
  /** The samples, one array per channel, when they are in the page (the web view's recorder). */
  readonly channels: readonly Float32Array[] | null;
  /** Otherwise where the shell keeps them: frames `range` of its take `takeId`. */
  readonly kept: { readonly takeId: number; readonly range: FrameRange } | null;
}

export type CaptureOutcome<T = CaptureTake> =
  | { readonly kind: "take"; readonly take: T }
  | { readonly kind: "nothing-heard"; readonly waitedS: number }
  | { readonly kind: "failed"; readonly error: unknown };
