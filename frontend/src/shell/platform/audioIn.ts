// The shell's native audio capture service, "plugin:audio-in|…": a device list, takes captured
// as float32 at the input's own rate, level and end events. A stopped take stays in the shell
// until it is aborted or later takes push it out: the page reads what it needs of it, and the
// decode commands read it by reference (keptTakeRef). Every call rejects with a CommandError; an
// input failure carries a structured {code, message} (see audioInErrorCode).

import { CommandError, decodeFramed, invoke, invokeBytes, listen } from "../../ipc";

export interface NativeInput {
  readonly id: string;
  readonly label: string;
  readonly isDefault: boolean;
}

export interface NativeTakeStarted {
  readonly takeId: number;
  readonly sampleRate: number;
  readonly channels: number;
  readonly inputName: string;
}

export interface NativeLevelEvent {
  readonly takeId: number;
  readonly levels: readonly [number, number];
  /** Frames captured so far: the end position of this report. */
  readonly frames: number;
}

export interface NativeEndedEvent {
  readonly takeId: number;
  readonly reason: "full" | "lost";
  readonly message: string;
}

/** A take as the shell keeps it once stopped. */
export interface NativeTakeStopped {
  readonly sampleRate: number;
  readonly channels: number;
  readonly frames: number;
}

export interface NativeRecording extends NativeTakeStopped {
  /** Interleaved when stereo. */
  readonly samples: Float32Array;
}

/** Frames [start, end) of a take. */
export interface NativeFrames {
  readonly start: number;
  readonly end: number;
}

/** Where the sound is in some frames of a kept take. */
export interface NativeMeasure {
  /** The first and last frame where a channel reaches the threshold; null when none does. */
  readonly loudFirst: number | null;
  readonly loudLast: number | null;
  /** The largest magnitude there, any channel. */
  readonly peak: number;
}

/** The input failure codes of "start". */
export type AudioInErrorCode = "no-input" | "busy" | "format" | "denied" | "failed";

const INPUT_CODES: readonly string[] = ["no-input", "busy", "format", "denied", "failed"];

/** The text every op answers with when the platform has no native capture. */
export const UNSUPPORTED_TEXT = "isn't supported on this platform";

/** The input failure code of `error`, when it is a structured input error of the service. */
export function audioInErrorCode(error: unknown): AudioInErrorCode | null {
  if (!(error instanceof CommandError)) return null;
  const failure = error.failure;
  if (failure.kind === "library" && INPUT_CODES.includes(failure.code)) return failure.code as AudioInErrorCode;
  return null;
}

export function listAudioInputs(): Promise<NativeInput[]> {
  return invoke<{ inputs: NativeInput[] }>("plugin:audio-in|list").then((answer) => answer.inputs);
}

export function startAudioIn(deviceId: string | null, channels: 1 | 2, maxFrames: number): Promise<NativeTakeStarted> {
  return invoke<NativeTakeStarted>("plugin:audio-in|start", { deviceId, channels, maxFrames });
}

/** Ends the take; its samples stay in the shell. */
export function stopAudioIn(takeId: number): Promise<NativeTakeStopped> {
  return invoke<NativeTakeStopped>("plugin:audio-in|stop", { takeId });
}

/** The samples of a stopped take: `frames` of it, or all. */
export async function readAudioIn(takeId: number, frames?: NativeFrames): Promise<NativeRecording> {
  const bytes = await invokeBytes("plugin:audio-in|read", { takeId, ...frames });
  const { header, body } = decodeFramed<NativeTakeStopped>("plugin:audio-in|read", bytes);
  // The body may sit at any byte offset of the answer; copy it so the floats are aligned.
  const samples = new Float32Array(body.slice().buffer, 0, Math.floor(body.byteLength / 4));
  return { ...header, samples };
}

export function measureAudioIn(takeId: number, frames: NativeFrames, threshold: number): Promise<NativeMeasure> {
  return invoke<NativeMeasure>("plugin:audio-in|measure", { takeId, ...frames, threshold });
}

/** How a command that reads a kept take names `frames` of take `takeId` ("audio-take" header). */
export function keptTakeRef(takeId: number, frames: NativeFrames): string {
  return `${takeId}:${frames.start}-${frames.end}`;
}

/** Ends a running take, or drops a stopped one the shell keeps. */
export function abortAudioIn(takeId: number): Promise<void> {
  return invoke("plugin:audio-in|abort", { takeId }).then(() => undefined);
}

export function onAudioInLevel(handler: (event: NativeLevelEvent) => void): Promise<() => void> {
  return listen("audio-in-level", (payload) => handler(payload as NativeLevelEvent));
}

export function onAudioInEnded(handler: (event: NativeEndedEvent) => void): Promise<() => void> {
  return listen("audio-in-ended", (payload) => handler(payload as NativeEndedEvent));
}

export function onAudioInDevicesChanged(handler: () => void): Promise<() => void> {
  return listen("audio-in-devices-changed", () => handler());
}
