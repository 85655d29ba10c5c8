import { MAX_SLICES, type FrameRange, type SlotEdits } from "../kit/slot";
import { shapeSound } from "./shape";

// A drum slot plays one slice per key. The unit cuts its sample into 16 equal parts, so each hit
// goes at the start of its own equal cell, with silence after it up to the next.

/** The PO-33 holds 40 s in all; one of 16 hits gets at most a sixteenth of that. */
export const MAX_HIT_SECONDS = 40 / MAX_SLICES;
/** Silence after the longest hit, so that no hit runs into the next cell. */
export const CELL_GAP_SECONDS = 0.02;
/** How far an equal slice's boundary may move to meet a zero crossing. */
export const ZERO_CROSSING_REACH_SECONDS = 0.005;

export const HITS_SHORTENED = "Hits longer than 2.5 s are shortened.";

/** The user's slices clipped to `range`, at most 16, empty ones dropped. */
export function clippedSlices(slices: readonly FrameRange[], range: FrameRange): FrameRange[] {
  return slices
    .slice(0, MAX_SLICES)
    .map(({ start, end }) => ({ start: Math.max(range.start, start), end: Math.min(range.end, end) }))
    .filter(({ start, end }) => end > start);
}

/** Whether the signal crosses zero between frame `i - 1` and frame `i` (or is zero at `i`). */
function crossesAt(samples: Float32Array, i: number): boolean {
  return samples[i] === 0 || (samples[i - 1] < 0) !== (samples[i] < 0);
}

/** The zero crossing nearest to `frame` within `reach` frames, or `frame` itself when there is none. */
export function nearestZeroCrossing(samples: Float32Array, frame: number, reach: number, bounds: FrameRange): number {
  for (let distance = 0; distance <= reach; distance++) {
    for (const i of [frame - distance, frame + distance]) {
      if (i > bounds.start && i < bounds.end && crossesAt(samples, i)) return i;
    }
  }
  return frame;
}

/**
 * `range` cut into 16 equal slices. When a slice is longer than twice the reach, each inner
 * boundary moves to the nearest zero crossing within 5 ms, so hits start without a click and
 * no boundary can pass its neighbour.
 */
export function equalSlices(samples: Float32Array, range: FrameRange, sampleRate: number): FrameRange[] {
  const length = (range.end - range.start) / MAX_SLICES;
  const reach = Math.round(ZERO_CROSSING_REACH_SECONDS * sampleRate);
  const movable = length > 2 * reach;
  const bounds = Array.from({ length: MAX_SLICES + 1 }, (_, k) => {
    const frame = range.start + Math.round(k * length);
    if (k === 0 || k === MAX_SLICES || !movable) return frame;
    return nearestZeroCrossing(samples, frame, reach, range);
  });
  return bounds.slice(0, MAX_SLICES).map((start, k) => ({ start, end: bounds[k + 1] }));
}

export interface DrumCells {
  readonly samples: Float32Array;
  /** Whether a hit was cut to 2.5 s. */
  readonly shortened: boolean;
}

/** The slices of a drum slot, each capped, shaped and placed at the start of one of 16 equal cells. */
export function drumCells(samples: Float32Array, sampleRate: number, slices: readonly FrameRange[], edits: SlotEdits): DrumCells {
  const cap = Math.round(MAX_HIT_SECONDS * sampleRate);
  const shortened = slices.some(({ start, end }) => end - start > cap);
  const hits = slices.map(({ start, end }) => shapeSound(samples.subarray(start, Math.min(end, start + cap)), sampleRate, edits));
  const longest = hits.reduce((most, hit) => Math.max(most, hit.length), 0);
  const cell = longest + Math.round(CELL_GAP_SECONDS * sampleRate);
  const out = new Float32Array(cell * MAX_SLICES);
  hits.forEach((hit, k) => out.set(hit, k * cell));
  return { samples: out, shortened };
}
