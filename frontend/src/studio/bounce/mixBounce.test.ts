import { describe, expect, it } from "vitest";
import type { PlayMaterial } from "../playback/material";
import { fixturePattern, type FixtureSteps } from "../playback/patternFixture";
import type { PlayPattern } from "../playback/events";
import { bouncePatterns, bouncePlan } from "./bouncePlan";
import { mixBounce } from "./mixBounce";

// Bounces of small patterns with made-up hits, checked sample by sample. One step at 120 BPM is
// L = 0.125 s = 5512.5 samples.

const RATE = 44100;
const L = 0.125;

function material(pattern: PlayPattern, swing = 0): PlayMaterial {
  return { chain: null, current: { pattern, number: 1 }, swing, rowGains: Array(16).fill(1), hitContext: { morph: 0, velocity: 100 } };
}

/** The mix of `pattern` played twice, every sound playing `sound`. */
function bounceOf(sounds: readonly FixtureSteps[], sound: (instrument: number) => Float32Array, { swing = 0, accents = [] as number[] } = {}) {
  const m = material(fixturePattern(120, sounds, accents), swing);
  const plan = bouncePlan(bouncePatterns(m), m);
  const samples = new Map(plan.hits.map((hit) => [hit.key, sound(hit.instrument)]));
  return mixBounce({ events: plan.events, sounds: samples, seconds: plan.seconds });
}

/** A click: 1 at the first sample, nothing after it. */
const click = () => new Float32Array([1]);
/** A click followed by a steady tail, `length` samples in all. */
const clickWithTail = (length: number, tail = 0.25) => Float32Array.from({ length }, (_, n) => (n === 0 ? 1 : tail));
/** Where the mix rises above `level`: the clicks of hits whose tails stay below it. */
const onsets = (mix: Float32Array, level = 0) => [...mix.keys()].filter((n) => mix[n] > level);

describe("the bounce mix", () => {
  it.each([
    ["short hits: the two loops", 100, 2 * 16 * L * RATE],
    ["a long last hit: its own end", 30000, 7 * 4 * L * RATE + 30000],
  ])("sound 1 on steps 1/5/9/13 at 120 BPM is as long as %s", (_, hitLength, length) => {
    const mix = bounceOf([{ sound: 1, steps: [0, 4, 8, 12] }], () => clickWithTail(hitLength, 0));
    expect(mix.length).toBe(length);
    // Each loop's quarter notes, 22050 samples apart, at the unaccented gain.
    expect(onsets(mix)).toEqual([0, 1, 2, 3, 4, 5, 6, 7].map((k) => k * 22050));
    expect(onsets(mix).map((n) => mix[n])).toEqual(Array(8).fill(Math.fround(0.7)));
  });

  it("cuts each quarter note where the next starts, after a 5 ms fade", () => {
    const mix = bounceOf([{ sound: 1, steps: [0, 4, 8, 12] }], () => clickWithTail(30000));
    const held = Math.fround(0.7 * 0.25);
    // 5 ms before 22050 is 21829.5, which rounds to 21830: 220 samples of fade.
    expect(mix[21829]).toBeCloseTo(held, 7);
    expect(mix[21830]).toBeCloseTo(held, 7);
    expect(mix[21940]).toBeCloseTo(held / 2, 7);
    expect(mix[22049]).toBeCloseTo(held / 220, 7);
    expect(mix[22050]).toBeCloseTo(0.7, 7);
  });

  it("shifts odd onsets by round(0.5 × L × 44100) samples at swing 12", () => {
    const steps = [0, 1, 2, 3];
    const straight = onsets(bounceOf([{ sound: 1, steps }], click));
    const swung = onsets(bounceOf([{ sound: 1, steps }], click, { swing: 12 }));
    expect(straight.slice(0, 4)).toEqual([0, 5513, 11025, 16538]);
    expect(swung.map((n, i) => n - straight[i])).toEqual([0, 2756, 0, 2756, 0, 2756, 0, 2756]);
  });

  it("plays a fill of 3 as onsets L/3 apart, each fading out over 5 ms into the next", () => {
    const mix = bounceOf([{ sound: 1, steps: [4], fill: 3 }], () => clickWithTail(RATE, 0.5));
    const times = [0, 1, 2].map((j) => 4 * L + (j * L) / 3);
    const starts = times.map((t) => Math.round(t * RATE));
    expect(starts).toEqual([22050, 23888, 25725]);
    expect(onsets(mix, 0.5)).toEqual([...starts, ...starts.map((n) => n + 88200)]);
    // A click marks each onset; the tail before it fades from full to nothing in 5 ms.
    for (const j of [1, 2]) {
      const next = starts[j];
      const fadeStart = Math.round((times[j] - 0.005) * RATE);
      expect(next - fadeStart).toBeCloseTo(0.005 * RATE, -0.5);
      expect(mix[fadeStart - 1]).toBeCloseTo(0.35, 7);
      expect(mix[fadeStart]).toBeCloseTo(0.35, 7);
      expect(mix[next - 1]).toBeCloseTo(0.35 / (next - fadeStart), 7);
      expect(mix[next]).toBeCloseTo(0.7, 7);
    }
    // The last hit of the fill rings on: nothing cuts it.
    expect(mix[starts[2] + 30000]).toBeCloseTo(0.35, 7);
  });

  it("scales a mix that peaks at 2.0 so its peak is 0.98", () => {
    // Two lanes hit together on an accented step (gain 1): 1 + 1 at the onset, 0.5 + 0.5 after.
    const mix = bounceOf([{ sound: 1, steps: [0] }, { sound: 2, steps: [0] }], () => new Float32Array([1, 0.5]), { accents: [0] });
    expect(mix.reduce((peak, x) => Math.max(peak, Math.abs(x)), 0)).toBeCloseTo(0.98, 7);
    expect([mix[0], mix[1]]).toEqual([Math.fround(0.98), Math.fround(0.49)]);
  });

  it("leaves a mix that does not clip as it is", () => {
    const mix = bounceOf([{ sound: 1, steps: [0] }], () => new Float32Array([1, -1]), { accents: [0] });
    expect([mix[0], mix[1]]).toEqual([1, -1]);
  });
});

describe("what a bounce plays", () => {
  const entry = (tempo: number, number: number) => ({ pattern: fixturePattern(tempo, [{ sound: 1, steps: [0] }]), number });

  it("plays the chain in chain mode, each pattern at its tempo, else the current pattern twice", () => {
    const chained: PlayMaterial = { ...material(entry(120, 1).pattern), chain: [entry(120, 1), entry(60, 2), entry(120, 1)] };
    expect(bouncePlan(bouncePatterns(chained), chained).seconds).toBe(2 + 4 + 2);
    const single = material(entry(90, 3).pattern);
    expect(bouncePatterns(single)).toEqual([single.current.pattern, single.current.pattern]);
  });

  it("refuses an empty list", () => {
    expect(() => bouncePlan([], material(entry(120, 1).pattern))).toThrow("nothing to bounce");
  });
});
