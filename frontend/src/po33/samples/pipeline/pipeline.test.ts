import { describe, expect, it } from "vitest";
import { defaultEdits, emptySlot, type SampleSlot, type SlotEdits } from "../kit/slot";
import { clippedSlices, drumCells, equalSlices, HITS_SHORTENED } from "./drumCells";
import { NORMALISED_PEAK, normalise } from "./normalise";
import { prepareSlot, preparedSeconds, shapeSlot, speedUp } from "./prepare";
import { resample } from "./resample";
import { shapeSound, trimmedRange } from "./shape";

const RATE = 1000;
const edits = (change: Partial<SlotEdits> = {}): SlotEdits => ({ ...defaultEdits(1), normalise: false, ...change });
const sine = (hz: number, rate: number, seconds: number, amplitude = 0.5) =>
  Float32Array.from({ length: Math.round(rate * seconds) }, (_, i) => amplitude * Math.sin((2 * Math.PI * hz * i) / rate));
const peak = (samples: Float32Array) => samples.reduce((most, s) => Math.max(most, Math.abs(s)), 0);

function slotWith(slot: number, samples: Float32Array, sampleRate: number, change: Partial<SampleSlot> = {}): SampleSlot {
  return { ...emptySlot(slot), source: { id: "s", name: "x", samples, sampleRate }, ...change };
}

describe("trim and shaping", () => {
  it.each([
    { trim: { trimStart: 0, trimEnd: null }, range: { start: 0, end: 100 } },
    { trim: { trimStart: 0.02, trimEnd: 0.05 }, range: { start: 20, end: 50 } },
    { trim: { trimStart: 0.08, trimEnd: 0.03 }, range: { start: 80, end: 80 } },
    { trim: { trimStart: -1, trimEnd: 9 }, range: { start: 0, end: 100 } },
  ])("trims $trim to $range", ({ trim, range }) => {
    expect(trimmedRange(100, RATE, edits(trim))).toEqual(range);
  });

  it("reverses before fading, with linear ramps that start and end silent", () => {
    const out = shapeSound(Float32Array.from([1, 1, 1, 1, 1, 1, 1, 0.5]), RATE, edits({ reverse: true, fadeInMs: 4, fadeOutMs: 2 }));
    // Reversed, the 0.5 comes first and is then faded in from silence.
    expect(Array.from(out)).toEqual([0, 0.25, 0.5, 0.75, 1, 1, 0.5, 0]);
  });

  it("caps a fade at the sound's length", () => {
    expect(Array.from(shapeSound(Float32Array.from([1, 1]), RATE, edits({ fadeInMs: 2000 })))).toEqual([0, 0.5]);
  });

  it("normalises the peak to −1 dBFS and leaves silence alone", () => {
    const loud = normalise(Float32Array.from([0.1, -0.2, 0.05]));
    expect(peak(loud)).toBeCloseTo(NORMALISED_PEAK, 6);
    expect(loud[0]).toBeCloseTo(NORMALISED_PEAK / 2, 6);
    expect(Array.from(normalise(new Float32Array(3)))).toEqual([0, 0, 0]);
  });
});

describe("drum slices and cells", () => {
  it("clips the user's slices to the trim and keeps at most 16", () => {
    const slices = Array.from({ length: 20 }, (_, k) => ({ start: k * 10, end: k * 10 + 10 }));
    const clipped = clippedSlices(slices, { start: 15, end: 95 });
    expect(clipped[0]).toEqual({ start: 15, end: 20 });
    expect(clipped.at(-1)).toEqual({ start: 90, end: 95 });
    expect(clipped).toHaveLength(9);
  });

  it("moves inner boundaries of equal slices to the nearest zero crossing within 5 ms", () => {
    const rate = 48000;
    // A 1 s sine at 50 Hz crosses zero every 10 ms; boundaries at k/16 s lie up to 5 ms away.
    const samples = sine(50, rate, 1);
    const slices = equalSlices(samples, { start: 0, end: samples.length }, rate);
    expect(slices).toHaveLength(16);
    expect(slices[0].start).toBe(0);
    expect(slices[15].end).toBe(samples.length);
    slices.slice(1).forEach(({ start }, index) => {
      expect(Math.abs(start - Math.round(start / 480) * 480)).toBeLessThanOrEqual(1);
      expect(Math.abs(start - ((index + 1) * samples.length) / 16)).toBeLessThanOrEqual(240);
      expect(slices[index].end).toBe(start);
    });
  });

  it("keeps equal boundaries where a slice is too short to move them", () => {
    const slices = equalSlices(sine(50, 48000, 0.1), { start: 0, end: 4800 }, 48000);
    expect(slices.map((s) => s.start)).toEqual(Array.from({ length: 16 }, (_, k) => k * 300));
  });

  it("places each hit at the start of 16 equal cells of the longest hit plus 0.02 s", () => {
    const samples = Float32Array.from({ length: 100 }, () => 1);
    const cells = drumCells(samples, RATE, [{ start: 0, end: 10 }, { start: 10, end: 40 }], edits());
    expect(cells.shortened).toBe(false);
    expect(cells.samples).toHaveLength(16 * (30 + 20));
    expect(Array.from(cells.samples.subarray(0, 12))).toEqual([...Array(10).fill(1), 0, 0]);
    expect(cells.samples[50]).toBe(1);
    expect(cells.samples[79]).toBe(1);
    expect(cells.samples[80]).toBe(0);
  });

  it(`cuts a 3 s hit to 2.5 s and says "${HITS_SHORTENED}"`, () => {
    const slot = slotWith(9, Float32Array.from({ length: 3 * RATE }, () => 0.5), RATE, { slices: [{ start: 0, end: 3 * RATE }] });
    const shaped = shapeSlot(slot)!;
    expect(shaped.shortened).toBe(true);
    expect(shaped.samples).toHaveLength(16 * (2500 + 20));
    // The 5 ms fade-out of a drum slot ends the shortened hit.
    expect(shaped.samples[2499]).toBe(0);
    expect(shaped.samples[2494]).toBeGreaterThan(0);
  });
});

describe("resampling", () => {
  it("carries a tone from 44.1 kHz to 48 kHz", () => {
    const out = resample(sine(1000, 44100, 0.5), 44100, 48000);
    expect(out).toHaveLength(24000);
    const expected = sine(1000, 48000, 0.5);
    let worst = 0;
    for (let i = 1000; i < out.length - 1000; i++) worst = Math.max(worst, Math.abs(out[i] - expected[i]));
    expect(worst).toBeLessThan(2e-3);
  });

  it("carries a tone sped up by a step that repeats never (7 semitones)", () => {
    const fromRate = 44100 * speedUp(7);
    const out = resample(sine(1000, 44100, 0.5), fromRate, 48000);
    const expected = sine(1000 * speedUp(7), 48000, out.length / 48000);
    let worst = 0;
    for (let i = 1000; i < out.length - 1000; i++) worst = Math.max(worst, Math.abs(out[i] - expected[i]));
    expect(worst).toBeLessThan(2e-3);
  });

  it("filters what would fold back when the rate goes down", () => {
    // 20 kHz at 96 kHz read as 192 kHz is 40 kHz: above 24 kHz, it must not come out at 8 kHz.
    const out = resample(sine(20000, 96000, 0.25), 192000, 48000);
    expect(peak(out.subarray(500, out.length - 500))).toBeLessThan(0.01);
    // A tone below Nyquist passes: 5 kHz at 96 kHz read as 192 kHz is 10 kHz.
    expect(peak(resample(sine(5000, 96000, 0.25), 192000, 48000).subarray(500, 5500))).toBeCloseTo(0.5, 1);
  });
});

describe("prepareSlot", () => {
  it("speeds a Long Sample up by 2^(semitones/12) and always ends at 48 kHz", () => {
    const samples = sine(440, 44100, 1);
    const plain = slotWith(1, samples, 44100);
    const long = slotWith(1, samples, 44100, { longSample: { enabled: true, semitones: 12 } });
    expect(prepareSlot(plain, { withLongSample: true })!.seconds).toBeCloseTo(1, 4);
    expect(prepareSlot(long, { withLongSample: true })!.seconds).toBeCloseTo(0.5, 4);
    expect(prepareSlot(long, { withLongSample: false })!.seconds).toBeCloseTo(1, 4);
    expect(speedUp(7)).toBeCloseTo(1.4983, 4);
    const shaped = shapeSlot(long)!;
    expect(preparedSeconds(shaped, long, true)).toBe(prepareSlot(long, { withLongSample: true })!.seconds);
  });

  it("normalises after shaping, so a faded melodic sound still peaks at −1 dBFS", () => {
    const slot = slotWith(2, sine(100, RATE * 48, 0.1, 0.1), RATE * 48, { edits: { ...defaultEdits(2), fadeInMs: 50 } });
    expect(peak(prepareSlot(slot, { withLongSample: false })!.samples)).toBeCloseTo(NORMALISED_PEAK, 2);
  });

  it("gives nothing for an empty slot", () => {
    expect(prepareSlot(emptySlot(3), { withLongSample: true })).toBeNull();
  });
});
