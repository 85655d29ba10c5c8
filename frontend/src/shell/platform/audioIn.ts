// The shell's native audio capture service, "plugin:audio-in|…": a device list, takes captured
// as float32 at the input's own rate, level and end events. Every call rejects with a
// CommandError; an input failure carries a structured {code, message} (see audioInErrorCode).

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

export interface NativeRecording {
  readonly sampleRate: number;
  readonly channels: number;
  readonly frames: number;
  /** Interleaved when stereo. */
  readonly samples: Float32Array;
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

export async function stopAudioIn(takeId: number): Promise<NativeRecording> {
  const bytes = await invokeBytes("plugin:audio-in|stop", { takeId });
  const { header, body } = decodeFramed<{ sampleRate: number; channels: number; frames: number }>("plugin:audio-in|stop", bytes);
  // The body may sit at any byte offset of the answer; copy it so the floats are aligned.
  const samples = new Float32Array(body.slice().buffer, 0, Math.floor(body.byteLength / 4));
  return { ...header, samples };
}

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
