import { MAX_SLICES, type FrameRange } from "./slot";

// A drum slot's own slices, as the user types them: the times (seconds from the start of the
// sound) where slices begin. Each slice runs to the next start; the last to the end of the sound.

export const TOO_MANY_SLICES = "A drum slot takes at most 16 slices.";
export const UNREADABLE_SLICES = "Type the start of each slice in seconds, separated by commas, like 0, 0.25, 0.5.";

export type ParsedSlices = { ok: true; slices: FrameRange[] } | { ok: false; message: string };

/** The slices that start at the times in `text`, for a sound of `frames` frames at `sampleRate`. */
export function parseSliceStarts(text: string, frames: number, sampleRate: number): ParsedSlices {
  const parts = text.split(/[,;\s]+/).filter((part) => part !== "");
  if (parts.length === 0) return { ok: true, slices: [] };
  const seconds = parts.map(Number);
  if (seconds.some((value) => !Number.isFinite(value) || value < 0)) return { ok: false, message: UNREADABLE_SLICES };
  const starts = [...new Set(seconds.map((value) => Math.min(frames, Math.round(value * sampleRate))))].filter((start) => start < frames).sort((a, b) => a - b);
  if (starts.length > MAX_SLICES) return { ok: false, message: TOO_MANY_SLICES };
  return { ok: true, slices: starts.map((start, k) => ({ start, end: starts[k + 1] ?? frames })) };
}

/** The slices as the user would type them: their starts in seconds. */
export function sliceStartsText(slices: readonly FrameRange[], sampleRate: number): string {
  return slices.map(({ start }) => String(Math.round((start / sampleRate) * 1000) / 1000)).join(", ");
}
