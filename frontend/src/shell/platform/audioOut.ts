import { hasShell, invoke, invokeRaw, listen } from "../../ipc";

// The shell's native playback: the web view's own output drops parts of a long signal when the
// machine is busy, so whatever must reach a device whole is played through it instead.

export interface NativePlayStart {
  playId: number;
  seconds: number;
}

export interface NativePosition {
  seconds: number;
  playing: boolean;
}

export type NativeEndReason = "done" | "stopped" | "failed";

export interface NativePlayEnded {
  playId: number;
  reason: NativeEndReason;
  message?: string;
}

/** Plays mono or interleaved stereo float samples exactly as given; resolves once it sounds. */
export function playNative(samples: Float32Array, sampleRate: number, channels: 1 | 2): Promise<NativePlayStart> {
  const body = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
  return invokeRaw<NativePlayStart>("plugin:audio-out|play", body, { "sample-rate": String(sampleRate), channels: String(channels) });
}

export function nativePosition(playId: number): Promise<NativePosition> {
  return invoke<NativePosition>("plugin:audio-out|position", { playId });
}

export async function stopNative(playId: number): Promise<void> {
  await invoke("plugin:audio-out|stop", { playId });
}

/** Subscribes to the ends of native plays; resolves with the function that ends the subscription. */
export function onNativePlayEnded(handler: (ended: NativePlayEnded) => void): Promise<() => void> {
  return listen("audio-out-ended", (payload) => handler(payload as NativePlayEnded));
}

/** Whether native playback can be asked for at all (only inside the app's shell). */
export function nativeOutputOffered(): boolean {
  return hasShell();
}
