import { slotKind, type FrameRange, type SampleSlot } from "../kit/slot";
import { clippedSlices, drumCells, equalSlices } from "./drumCells";
import { normalise } from "./normalise";
import { resample, resampledLength } from "./resample";
import { shapeSound, trimmedRange } from "./shape";

// A slot's sound as it goes into the unit: trimmed and shaped (melodic), or sliced into 16 equal
// cells (drum); normalised; sped up for Long Sample; always at 48 kHz. Its length is what the
// slot costs of the unit's sample memory.

export const PREPARED_RATE = 48000;

/** A slot's sound after its edits, before the change of rate. */
export interface ShapedSound {
  readonly samples: Float32Array;
  readonly sampleRate: number;
  /** A drum hit was cut to 2.5 s. */
  readonly shortened: boolean;
}

export interface PreparedSound {
  /** Mono, at 48 kHz. */
  readonly samples: Float32Array;
  readonly seconds: number;
  readonly shortened: boolean;
}

/** How much faster Long Sample plays the sound: 2^(semitones / 12). */
export function speedUp(semitones: number): number {
  return 2 ** (semitones / 12);
}

/** The frames of the source a slot keeps, and for a drum slot the slices they are cut into. */
export function slotRanges(slot: SampleSlot): { range: FrameRange; slices: FrameRange[] | null } | null {
  if (!slot.source) return null;
  const { samples, sampleRate } = slot.source;
  const range = trimmedRange(samples.length, sampleRate, slot.edits);
  if (slotKind(slot.slot) !== "drum") return { range, slices: null };
  return { range, slices: slot.slices.length > 0 ? clippedSlices(slot.slices, range) : equalSlices(samples, range, sampleRate) };
}

/** The slot's sound with its trim, slices, shaping and normalising; null for an empty slot. */
export function shapeSlot(slot: SampleSlot): ShapedSound | null {
  const ranges = slotRanges(slot);
  if (!slot.source || !ranges) return null;
  const { samples, sampleRate } = slot.source;
  const { range, slices } = ranges;
  let shaped: Float32Array;
  let shortened = false;
  if (slices) {
    ({ samples: shaped, shortened } = drumCells(samples, sampleRate, slices, slot.edits));
  } else {
    shaped = shapeSound(samples.subarray(range.start, range.end), sampleRate, slot.edits);
  }
  if (slot.edits.normalise) normalise(shaped);
  return { samples: shaped, sampleRate, shortened };
}

/** The rate to read a shaped sound at: its own, or faster by the Long Sample speed-up. */
function readingRate(shaped: ShapedSound, slot: SampleSlot, withLongSample: boolean): number {
  return withLongSample && slot.longSample.enabled ? shaped.sampleRate * speedUp(slot.longSample.semitones) : shaped.sampleRate;
}

/** Seconds the prepared sound lasts, without computing it. */
export function preparedSeconds(shaped: ShapedSound, slot: SampleSlot, withLongSample: boolean): number {
  return resampledLength(shaped.samples.length, readingRate(shaped, slot, withLongSample), PREPARED_RATE) / PREPARED_RATE;
}

/** The sound that goes into the unit (with Long Sample) or into the kit export (without). */
export function prepareSlot(slot: SampleSlot, { withLongSample }: { withLongSample: boolean }): PreparedSound | null {
  const shaped = shapeSlot(slot);
  if (!shaped) return null;
  const samples = resample(shaped.samples, readingRate(shaped, slot, withLongSample), PREPARED_RATE);
  return { samples, seconds: samples.length / PREPARED_RATE, shortened: shaped.shortened };
}
