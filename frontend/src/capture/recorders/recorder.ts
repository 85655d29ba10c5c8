// What the capture controller needs from a recorder, whatever records: the shell's native
// service or the web view's own audio input.

import type { FrameRange } from "../rules/keptPart";

/** One level report: both channels' levels (mono: equal) and, when known, the frames captured so far. */
export interface LevelReport {
  readonly levels: readonly [number, number];
  /** Frames captured up to the end of this report's window; absent when the recorder can't say. */
  readonly frames?: number;
}

/**
 * Why a take stopped growing by itself: "full" — its frame cap was reached; "lost" — the input
 * vanished or failed; "memory" — no room was left to keep more. What came before is kept.
 */
export type RecorderEndReason = "full" | "lost" | "memory";

export interface RecorderEnd {
  readonly reason: RecorderEndReason;
  readonly message: string;
}

export interface RecorderStarted {
  /** The rate the samples come at (the input's own). */
  readonly sampleRate: number;
  readonly channels: 1 | 2;
  /** The input's display name, when the recorder knows it. */
  readonly inputName: string;
}

export interface RecordedAudio {
  /** One array per channel, all of equal length. */
  readonly channels: readonly Float32Array[];
  readonly sampleRate: number;
}

/** Where the sound is in some frames of a recording. */
export interface SpanMeasure {
  /** The first and last frame where either channel reaches the threshold (`end` exclusive); null when none does. */
  readonly loud: FrameRange | null;
  /** The largest sample magnitude there, either channel. */
  readonly peak: number;
}

/**
 * A stopped recording whose samples the shell keeps, so that they need not cross into the page
 * unless something here needs them: the decoders read them in the shell by `takeId`.
 */
export interface KeptAudio {
  readonly takeId: number;
  readonly sampleRate: number;
  /** Frames kept (within the take's cap). */
  readonly frames: number;
  measure(range: FrameRange, threshold: number): Promise<SpanMeasure>;
  /** The frames of `range`, one array per channel of the recorder. */
  read(range: FrameRange): Promise<Float32Array[]>;
  /** Lets the shell drop the samples. */
  discard(): void;
}

export function isKept(audio: RecordedAudio | KeptAudio): audio is KeptAudio {
  return "takeId" in audio;
}

export interface Recorder {
  /**
   * Opens input `deviceId` (null: the default) and starts capturing. Rejects with
   * "already recording" when running, or with the input's error (see inputErrors).
   * `onEnded` is called at most once per take when the take stops growing by itself.
   */
  start(deviceId: string | null, onLevel: (report: LevelReport) => void, onEnded: (end: RecorderEnd) => void): Promise<RecorderStarted>;
  /** Ends the take and gives its samples; rejects with "not recording" when idle. Releases the input. */
  stop(): Promise<RecordedAudio>;
  /**
   * Like stop, but a recorder whose samples are in the shell leaves them there, for the page to
   * read only what it needs.
   */
  stopKeeping?(): Promise<RecordedAudio | KeptAudio>;
  /** Releases the input and drops the samples at once. Safe in any state. */
  teardown(): void;
}

export const ALREADY_RECORDING = "already recording";
export const NOT_RECORDING = "not recording";

/** The frame cap of a take at `sampleRate`, given in seconds by the profile. */
export type FrameCap = (sampleRate: number) => number;
