import { describe, expect, it } from "vitest";
import { factoryDocument } from "../model/factory";
import type { Params, Sound } from "../model/types";
import { BETTER_MATCH_DELAY_MS, HitCache } from "./hitCache";
import { hitKey, type Hit } from "./hits";

interface Call {
  readonly params: Params;
  readonly velocity: number;
  resolve(value: number): void;
  reject(error: unknown): void;
}

/** A cache whose renders wait until the test settles them, and whose timers the test fires. */
function harness() {
  const calls: Call[] = [];
  const timers: { run: () => void; ms: number }[] = [];
  const failures: unknown[] = [];
  const cache = new HitCache<number>({
    render: (params, velocity) =>
      new Promise((resolve, reject) => calls.push({ params, velocity, resolve: (v) => resolve(Float32Array.of(v)), reject })),
    keep: (samples) => samples[0],
    onBackgroundFailure: (error) => failures.push(error),
    delay: (run, ms) => {
      const timer = { run, ms };
      timers.push(timer);
      return () => timers.splice(timers.indexOf(timer), 1);
    },
  });
  const fireTimers = () => timers.splice(0).forEach((t) => t.run());
  return { cache, calls, timers, failures, fireTimers };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const hit = (instrument: number, velocity = 100, morph = 0): Hit => ({ instrument, morph, velocity, key: hitKey(instrument, morph, velocity) });
const KIT = factoryDocument().kit;
function edited(kit: readonly Sound[], instrument: number, oscFreq: number): Sound[] {
  return kit.map((sound) => (sound.instrument === instrument ? { ...sound, left: { ...sound.left, oscFreq } } : sound));
}

describe("the hit cache", () => {
  it("renders each missing hit once, four at a time, and reuses them while the sounds are unchanged", async () => {
    const { cache, calls } = harness();
    const hits = [1, 2, 3, 4, 5, 6].map((n) => hit(n));
    const prepared = cache.prepare(hits, KIT);
    await settle();
    expect(calls).toHaveLength(4);
    calls[0].resolve(10);
    await settle();
    expect(calls).toHaveLength(5);
    calls.slice(1).forEach((call, i) => call.resolve(11 + i));
    await settle();
    calls[5].resolve(15);
    expect(await prepared).toEqual([]);
    expect(hits.map((h) => cache.soundFor(h.instrument, h.key))).toEqual([10, 11, 12, 13, 14, 15]);

    expect(await cache.prepare(hits, KIT)).toEqual([]);
    expect(calls).toHaveLength(6);
  });

  it("renders a hit from its sound's ends blended at the hit's morph", async () => {
    const { cache, calls } = harness();
    const prepared = cache.prepare([hit(1, 127, 0.5)], KIT);
    await settle();
    calls[0].resolve(1);
    await prepared;
    const { left, right } = KIT[0];
    expect(calls[0].velocity).toBe(127);
    expect(calls[0].params.oscFreq).toBeCloseTo((left.oscFreq + right.oscFreq) / 2, 12);
  });

  it("renders again only the hits of an edited sound", async () => {
    const { cache, calls } = harness();
    const hits = [hit(1), hit(1, 127), hit(2)];
    const first = cache.prepare(hits, KIT);
    await settle();
    calls.forEach((call, i) => call.resolve(i));
    await first;
    const kit = edited(KIT, 1, 0.9);
    expect(cache.missing(hits, kit).map((h) => h.key)).toEqual(["1:0:100", "1:0:127"]);
    void cache.prepare(hits, kit);
    await settle();
    expect(calls.slice(3).map((c) => c.params.oscFreq)).toEqual([0.9, 0.9]);
  });

  it("plays an instrument's first render where its exact hit is missing, and nothing for an instrument never rendered", async () => {
    const { cache, calls } = harness();
    const prepared = cache.prepare([hit(2, 90)], KIT);
    await settle();
    calls[0].resolve(7);
    await prepared;
    expect(cache.soundFor(2, hitKey(2, 0.5, 127))).toBe(7);
    expect(cache.soundFor(3, hitKey(3, 0, 90))).toBeUndefined();
  });

  it("reports which renders failed", async () => {
    const { cache, calls } = harness();
    const prepared = cache.prepare([hit(1), hit(2)], KIT);
    await settle();
    calls[0].reject(new Error("no synth"));
    calls[1].resolve(1);
    expect(await prepared).toEqual([new Error("no synth")]);
    expect(cache.soundFor(1, hit(1).key)).toBeUndefined();
  });

  it("drops a render that finishes after its sound was edited again, and keeps the newer one", async () => {
    const { cache, calls } = harness();
    cache.refresh([hit(1)], edited(KIT, 1, 0.2));
    cache.refresh([hit(1)], edited(KIT, 1, 0.3));
    await settle();
    expect(calls.map((c) => c.params.oscFreq)).toEqual([0.2, 0.3]);
    calls[1].resolve(3);
    calls[0].resolve(2);
    await settle();
    expect(cache.soundFor(1, hit(1).key)).toBe(3);
  });

  it("renders sounds with nothing to play at once, and better matches only once edits pause", async () => {
    const { cache, calls, timers, fireTimers } = harness();
    const first = cache.prepare([hit(1)], KIT);
    await settle();
    calls[0].resolve(1);
    await first;

    // A morph drag: each move asks for other keys of sound 1, and sound 2 appears once.
    cache.refresh([hit(1, 100, 0.25), hit(2)], KIT);
    cache.refresh([hit(1, 100, 0.5), hit(2)], KIT);
    cache.refresh([hit(1, 100, 0.75), hit(2)], KIT);
    await settle();
    expect(calls.slice(1).map((c) => c.params.mix)).toEqual([KIT[1].left.mix]);
    expect(timers.map((t) => t.ms)).toEqual([BETTER_MATCH_DELAY_MS]);
    fireTimers();
    await settle();
    const { left, right } = KIT[0];
    expect(calls.slice(2).map((c) => c.params.mix)).toEqual([left.mix + (right.mix - left.mix) * 0.75]);
    expect(cache.soundFor(2, hit(2).key)).toBeUndefined();
    calls[1].resolve(2);
    await settle();
    expect(cache.soundFor(2, hit(2).key)).toBe(2);
  });

  it("forgets keys no longer played, falling back to the instrument's first render", async () => {
    const { cache, calls } = harness();
    const prepared = cache.prepare([hit(1), hit(1, 127)], KIT);
    await settle();
    calls[0].resolve(1);
    calls[1].resolve(2);
    await prepared;
    cache.refresh([hit(1)], KIT);
    expect(cache.soundFor(1, hit(1, 127).key)).toBe(1);
  });

  it("reports a failed background render without throwing", async () => {
    const { cache, calls, failures } = harness();
    cache.refresh([hit(4)], KIT);
    await settle();
    calls[0].reject(new Error("busy"));
    await settle();
    expect(failures).toEqual([new Error("busy")]);
  });
});
