import type { FrameRange, SlotEdits } from "../kit/slot";

// The edits every sound gets, whole (melodic slots) or per slice (drum slots): the trim, then
// reverse, fade in and fade out in that order, so that a reversed sound still fades as asked.

/** The frames the trim keeps of a source of `frames` frames at `sampleRate`. */
export function trimmedRange(frames: number, sampleRate: number, edits: SlotEdits): FrameRange {
  const at = (seconds: number) => Math.min(frames, Math.max(0, Math.round(seconds * sampleRate)));
  const start = at(edits.trimStart);
  const end = edits.trimEnd === null ? frames : Math.max(start, at(edits.trimEnd));
  return { start, end };
}

/** Frames of a fade of `ms`, never longer than the sound. */
function fadeFrames(ms: number, sampleRate: number, length: number): number {
  return Math.min(length, Math.max(0, Math.round((ms / 1000) * sampleRate)));
}

/**
 * A copy of `samples` reversed when asked, then faded in and out with linear ramps: the first
 * sample of a fade-in and the last of a fade-out are silent.
 */
export function shapeSound(samples: Float32Array, sampleRate: number, edits: SlotEdits): Float32Array {
  const out = Float32Array.from(samples);
  if (edits.reverse) out.reverse();
  const fadeIn = fadeFrames(edits.fadeInMs, sampleRate, out.length);
  for (let i = 0; i < fadeIn; i++) out[i] *= i / fadeIn;
  const fadeOut = fadeFrames(edits.fadeOutMs, sampleRate, out.length);
  for (let i = 0; i < fadeOut; i++) out[out.length - 1 - i] *= i / fadeOut;
  return out;
}
