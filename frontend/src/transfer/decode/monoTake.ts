import { readAudioIn } from "../../shell/platform/audioIn";

// One recording to read as mono samples: in the page (an opened file, or a take the web view
// recorded), or kept in the shell that recorded it, where it is read by reference.

export interface PageTake {
  readonly samples: Float32Array;
  readonly sampleRate: number;
}

export interface ShellTake {
  /** Frames `range` of the shell's kept take `takeId`. */
  readonly kept: { readonly takeId: number; readonly range: { readonly start: number; readonly end: number } };
  readonly sampleRate: number;
}

export type MonoTake = PageTake | ShellTake;

export function isShellTake(take: MonoTake): take is ShellTake {
  return "kept" in take;
}

export function takeFrames(take: MonoTake): number {
  return isShellTake(take) ? take.kept.range.end - take.kept.range.start : take.samples.length;
}

/** The samples, fetched from the shell when it keeps them (the first channel of a stereo take). */
export async function takeSamples(take: MonoTake): Promise<Float32Array> {
  if (!isShellTake(take)) return take.samples;
  const recording = await readAudioIn(take.kept.takeId, take.kept.range);
  if (recording.channels <= 1) return recording.samples;
  return Float32Array.from({ length: recording.frames }, (_, i) => recording.samples[i * recording.channels]);
}
