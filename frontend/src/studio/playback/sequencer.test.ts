import { describe, expect, it } from "vitest";
import { chainClear, chainMoveTo, chainRemove, chainAppend } from "../actions/chain";
import { setTempo } from "../actions/patterns";
import type { StudioAction } from "../actions/action";
import { factoryDocument, factoryView } from "../model/factory";
import type { StudioState } from "../model/types";
import { laneCuts, placePatternEvents, type Choke, type HitEvent } from "./events";
import { hitOf } from "./hits";
import { playMaterial, type PlayMaterial } from "./material";
import { fixturePattern } from "./patternFixture";
import { LOOK_AHEAD, Sequencer, START_DELAY, type StepNotice } from "./sequencer";

interface FakeHit {
  readonly event: HitEvent;
  choke: Choke | null;
  cancelled: boolean;
}

/** A sequencer over a fake output, ticked every 25 ms of a fake clock. */
function rig(material: PlayMaterial, startAt = 10) {
  const hits: FakeHit[] = [];
  const notices: StepNotice[] = [];
  const sequencer = new Sequencer<FakeHit>(
    material,
    {
      start: (event) => {
        const hit = { event, choke: null, cancelled: false };
        hits.push(hit);
        return hit;
      },
      choke: (hit, _event, choke) => void (hit.choke = choke),
      cancel: (hit) => void (hit.cancelled = true),
    },
    (notice) => notices.push(notice),
  );
  let now = startAt;
  sequencer.start(now);
  const runUntil = (time: number) => {
    for (; now <= time; now += 0.025) sequencer.tick(now);
  };
  /** Runs until `steps` more steps have been placed. */
  const runSteps = (steps: number) => {
    const target = notices.length + steps;
    while (notices.length < target) sequencer.tick((now += 0.025));
  };
  /** The (pattern, chain index) pairs steps played, runs of one pair counted once. */
  const segments = () =>
    notices.map((n) => [n.patternNumber, n.chainIndex]).filter((pair, i, all) => i === 0 || pair.join() !== all[i - 1].join());
  return { sequencer, hits, notices, runUntil, runSteps, segments, now: () => now };
}

function studio(chain: number[], patternNumber = 1): StudioState {
  return { doc: { ...factoryDocument(), chain }, view: { ...factoryView(), patternNumber } };
}

function act<V>(state: StudioState, action: StudioAction<V>, value: V) {
  return action.perform(state, value);
}

describe("the sequencer's timing", () => {
  it("starts 60 ms after play, places each step within the look-ahead, and stays on the grid", () => {
    const pattern = fixturePattern(120, [{ sound: 6, steps: Array.from({ length: 16 }, (_, i) => i) }]);
    const { hits, notices, runUntil } = rig({ ...playMaterial(studio([])), current: { pattern, number: 1 } });
    const placedAt: number[] = [];
    let count = 0;
    for (let now = 10; now < 14; now += 0.025) {
      runUntil(now);
      while (count < hits.length) placedAt[count++] = now;
    }
    expect(hits[0].event.time).toBeCloseTo(10 + START_DELAY, 9);
    hits.forEach((hit, k) => {
      expect(hit.event.time).toBeCloseTo(10 + START_DELAY + k * 0.125, 9);
      expect(hit.event.time - placedAt[k]).toBeLessThanOrEqual(LOOK_AHEAD);
      expect(hit.event.time - placedAt[k]).toBeGreaterThan(0);
    });
    expect(notices.slice(0, 17).map((n) => n.step)).toEqual([...Array.from({ length: 16 }, (_, i) => i), 0]);
  });

  it("cuts hits exactly as the bounce does, swung fills spilling past the next step included", () => {
    const pattern = fixturePattern(131, [{ sound: 1, steps: [1, 3, 9], fill: 3 }, { sound: 5, steps: [0, 2, 4, 10] }, { sound: 2, steps: [5], fill: 7 }, { sound: 6, steps: [6] }], [2]);
    const material = { ...playMaterial(studio([])), swing: 12, current: { pattern, number: 1 } };
    const { hits, runSteps } = rig(material, 3);
    runSteps(32);
    const bounce = laneCuts(
      placePatternEvents([pattern, pattern], { swing: 12, rowGains: material.rowGains, hitKey: (cell, accented) => hitOf(cell, accented, material.hitContext).key }, 3 + START_DELAY),
    );
    const end = 3 + START_DELAY + 32 * (60 / 131 / 4) - 1e-9;
    const live = hits.map((h) => ({ ...h.event, choke: h.choke })).filter((e) => e.time < end).sort((a, b) => a.time - b.time || a.lane - b.lane);
    // The last hit of each lane may be cut by a third bar live, never in a two-bar bounce.
    const comparable = (list: readonly (HitEvent & { choke: Choke | null })[]) =>
      list
        .filter((e, i) => list.slice(i + 1).some((later) => later.lane === e.lane))
        .map((e) => [e.lane, e.key, e.gain, e.time.toFixed(9), e.choke ? [e.choke.fadeStart.toFixed(9), e.choke.end.toFixed(9)] : null]);
    expect(live).toHaveLength(bounce.length);
    expect(comparable(live)).toEqual(comparable(bounce));
  });

  it("changes tempo at once, but waits for the bar's end while a pattern is held", () => {
    const state = studio([]);
    const { sequencer, notices, runSteps } = rig(playMaterial(state));
    runSteps(4);
    const faster = act(state, setTempo, 240).state;
    sequencer.update(playMaterial(faster));
    runSteps(6);
    const gaps = notices.slice(1, 6).map((n, i) => +(n.time - notices[i].time).toFixed(9));
    // Step 4 was already due when the tempo changed; the steps after it come at the new tempo.
    expect(gaps).toEqual([0.120968, 0.120968, 0.120968, 0.120968, 0.0625].map((g) => expect.closeTo(g, 5)));

    // A chain edit holds the pattern; its tempo change then waits for the wrap.
    const chained = act(faster, chainAppend, 1);
    sequencer.update(playMaterial(chained.state));
    sequencer.remapChain(chained.chainMapping!);
    sequencer.update(playMaterial(act(chained.state, setTempo, 60).state));
    runSteps(17);
    const times = notices.map((n) => n.time);
    expect(times[15] - times[14]).toBeCloseTo(0.0625, 9);
    expect(times[16] - times[15]).toBeCloseTo(0.0625, 9);
    expect(times[17] - times[16]).toBeCloseTo(0.25, 9);
  });

  it("stops hits not yet started and tells the playhead step −1", () => {
    const { sequencer, hits, notices, runUntil, now } = rig(playMaterial(studio([])));
    runUntil(10.5);
    sequencer.stop(now());
    const unstarted = hits.map((h) => h.event.time > now());
    expect(unstarted).toContain(true);
    expect(unstarted).toContain(false);
    expect(hits.map((h) => h.cancelled)).toEqual(unstarted);
    expect(notices.at(-1)?.step).toBe(-1);
  });
});

describe("the chain while playing", () => {
  it.each<[string, number[], number, (s: StudioState) => ReturnType<typeof act>, number[][]]>([
    ["a chain of one entry loops it", [4], 0, (s) => ({ state: s }), [[4, 0]]],
    ["removing an earlier entry keeps the playing one and goes on after it", [1, 2, 3], 1, (s) => act(s, chainRemove, 0), [[1, 0], [2, 1], [2, -1], [3, 1]]],
    ["removing the playing entry finishes it, then plays the next one left", [1, 2, 3], 1, (s) => act(s, chainRemove, 1), [[1, 0], [2, 1], [2, -1], [3, 1]]],
    ["moving the playing entry to the front goes on from its new place", [1, 2, 3], 1, (s) => act(s, chainMoveTo, { from: 1, to: 0 }), [[1, 0], [2, 1], [2, -1], [1, 1]]],
    ["clearing the chain finishes the entry, then loops the current pattern", [1, 2, 3], 1, (s) => act(s, chainClear, undefined), [[1, 0], [2, 1], [2, -1], [7, -1]]],
    ["starting a chain finishes the current pattern, then plays the chain from its start", [], 0, (s) => act(s, chainAppend, 3), [[7, -1], [3, 0]]],
  ])("%s", (_name, chain, editInBar, edit, segments) => {
    const state = studio(chain, 7);
    const played = rig(playMaterial(state));
    played.runSteps(16 * editInBar + 6);
    const result = edit(state);
    played.sequencer.update(playMaterial(result.state));
    if (result.chainMapping) played.sequencer.remapChain(result.chainMapping);
    played.runSteps(10 + 16);
    expect(played.segments()).toEqual(segments);
    expect(played.notices.filter((n) => n.step === 0)).toHaveLength(editInBar + 2);
  });
});
