// Cutting a finished recording down to the transfer: first the part from shortly before the
// detected start, then the silence around the sound. Positions are frames from the recorder's
// first frame, which was captured at T0.

/** Frames kept before a detected start, in seconds. */
export const KEEP_BEFORE_START_S = 2;
/** The kept part never starts later than this after T0 (the lead-in's length). */
export const KEEP_START_LIMIT_S = 5;
/** A sample this loud (level 0.25, −45 dBFS) counts as sound for the trim. */
export const TRIM_THRESHOLD = Math.pow(10, (-60 * 0.75) / 20);
/** Silence kept around the sound by the trim, in seconds. */
export const TRIM_MARGIN_S = 0.5;

export interface FrameRange {
  readonly start: number;
  /** Exclusive. */
  readonly end: number;
}

/**
 * The kept part of `frames` recorded frames: from the start minus 2 s, limited to
 * [0, 5 s], to the end; everything when no start was detected.
 */
export function keptPart(frames: number, sampleRate: number, startFrame: number | null): FrameRange {
  if (startFrame === null) return { start: 0, end: frames };
  const wanted = startFrame - KEEP_BEFORE_START_S * sampleRate;
  const start = Math.min(Math.max(0, Math.round(wanted)), KEEP_START_LIMIT_S * sampleRate, frames);
  return { start, end: frames };
}

/**
 * The trimmed part of `range`: from 0.5 s before the first sample of either channel at or above
 * TRIM_THRESHOLD to 0.5 s after the last, within `range`; `range` itself when none is.
 */
export function trimmedPart(channels: readonly Float32Array[], sampleRate: number, range: FrameRange): FrameRange {
  const loud = (i: number) => channels.some((channel) => Math.abs(channel[i]) >= TRIM_THRESHOLD);
  let first = range.start;
  while (first < range.end && !loud(first)) first++;
  if (first === range.end) return range;
  let last = range.end - 1;
  while (!loud(last)) last--;
  return aroundSound({ start: first, end: last + 1 }, sampleRate, range);
}

/**
 * The trimmed part of `range` given where its sound is (`loud`: from the first to after the
 * last frame at or above TRIM_THRESHOLD, null when there is none): the sound with 0.5 s either
 * side, within `range`.
 */
export function aroundSound(loud: FrameRange | null, sampleRate: number, range: FrameRange): FrameRange {
  if (loud === null) return range;
  const margin = Math.round(TRIM_MARGIN_S * sampleRate);
  return { start: Math.max(range.start, loud.start - margin), end: Math.min(range.end, loud.end + margin) };
}
