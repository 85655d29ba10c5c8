import { describe, expect, it } from "vitest";
import { demoLabel, factoryDocument, factoryView, patternOfHits } from "./factory";
import { clampParams } from "./params";
import { EMPTY_CELL, laneOf, type Pattern } from "./types";

/** Every hit of a pattern as "sound@step" (steps 1-based), sorted. */
function hitsOf(pattern: Pattern): string[] {
  return pattern.lanes.flatMap((lane) => lane.flatMap((cell, k) => (cell.instrument ? [`${cell.instrument}@${k + 1}`] : []))).sort();
}

function expectedHits(table: Record<number, number[]>): string[] {
  return Object.entries(table).flatMap(([sound, steps]) => steps.map((step) => `${sound}@${step}`)).sort();
}

const stepsOn = (pattern: Pattern) => pattern.accents.flatMap((on, k) => (on ? [k + 1] : []));

describe("the House Kit", () => {
  const doc = factoryDocument();

  it("names its sixteen sounds", () => {
    expect(doc.voiceNames).toEqual([
      "Kick", "Kick Short", "Snare", "Clap", "Rim", "Closed Hat", "Open Hat", "Ride",
      "Low Tom", "Mid Tom", "High Tom", "Crash", "Cowbell", "Shaker", "Clave", "Sub Boom",
    ]);
    expect(doc.kit.map((s) => s.instrument)).toEqual(Array.from({ length: 16 }, (_, i) => i + 1));
  });

  it("starts the kick's end A from the reference values", () => {
    expect(doc.kit[0].left).toEqual({
      oscWave: 0, oscFreq: 0.138324, oscAtk: 0, oscDcy: 0.604304, modMode: 0, modRate: 0.613545, modAmt: 0.666667,
      nfilMod: 1, nfilFrq: 0.69897, nfilQ: 0.16902, nenvMod: 0, nenvAtk: 0, nenvDcy: 0.058697, mix: 0.35, distAmt: 0.2,
      eqFreq: 0.181356, eqGain: 0.5375, level: 0.840984, oscVel: 0.2, nVel: 0.2, modVel: 0.1,
    });
  });

  it("gives every sound two complete, in-range ends that differ", () => {
    for (const sound of doc.kit) {
      expect(clampParams(sound.left)).toEqual(sound.left);
      expect(clampParams(sound.right)).toEqual(sound.right);
      expect(sound.right, `sound ${sound.instrument}`).not.toEqual(sound.left);
    }
  });

  it("plays at 124 BPM without swing, chaining the house patterns", () => {
    expect([doc.baseTempo, doc.swing]).toEqual([124, 0]);
    expect(doc.chain).toEqual([1, 1, 2, 1, 3, 3, 1, 4]);
  });

  it("builds a fresh document each time", () => {
    expect(factoryDocument()).toEqual(doc);
    expect(factoryDocument().kit[0].left).not.toBe(doc.kit[0].left);
  });
});

describe("the demo patterns", () => {
  const { patterns } = factoryDocument();
  const odd = [1, 3, 5, 7, 9, 11, 13, 15];
  const even = odd.map((s) => s + 1);
  const every = [...odd, ...even];

  it("lays out House exactly, each sound in its own lane with fill 1 and no morph lock", () => {
    expect(hitsOf(patterns[0])).toEqual(
      expectedHits({ 1: [1, 5, 9, 13], 4: [5, 13], 3: [13], 6: [1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16], 7: [3, 7, 11, 15] }),
    );
    for (const [l, lane] of patterns[0].lanes.entries()) {
      for (const cell of lane) {
        if (cell.instrument === 0) continue;
        expect(laneOf(cell.instrument)).toBe(l);
        expect(cell).toEqual({ instrument: cell.instrument, fill: 1, morph: null });
      }
    }
  });

  it.each([
    [2, { 1: [1, 5, 9, 13], 5: [4, 11], 4: [5, 13, 16], 3: [13], 6: [1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16], 7: [3, 7, 11, 15] }],
    [3, { 16: [1], 4: [5, 13], 14: every, 7: [3, 7, 11, 15] }],
    [4, { 1: [1, 5, 9, 13], 4: [5, 13], 3: [13], 6: [1, 2, 4, 5, 6, 8, 9, 10], 7: [3, 7], 11: [11], 10: [12, 14], 9: [15, 16] }],
    [5, { 1: [1, 8, 11], 16: [1, 11], 3: [5, 13], 6: odd, 5: [16] }],
    [6, { 1: [1, 5, 9, 13], 7: [3, 7, 11, 15], 4: [5, 13], 6: even, 13: [4, 12], 15: [8, 16] }],
    [7, { 1: [1, 5, 9, 13], 5: [4, 11], 9: [16], 6: every, 8: [3, 7, 11, 15], 4: [5, 13] }],
    [8, { 1: [1, 12], 3: [9], 4: [9], 14: even, 8: [1, 5, 13] }],
    [9, { 1: [1, 11], 16: [1, 11], 3: [5, 8, 13], 6: odd }],
  ])("lays out pattern %i", (n, table) => {
    expect(hitsOf(patterns[n - 1])).toEqual(expectedHits(table));
  });

  it("sets each pattern's tempo and accents", () => {
    expect(patterns.map((p) => p.tempo)).toEqual([124, 124, 124, 124, 80, 120, 140, 70, 172, ...Array(7).fill(undefined)]);
    expect(patterns.slice(0, 9).map(stepsOn)).toEqual([
      [1, 5, 9, 13], [1, 5, 9, 13], [5, 13], [1, 5, 9, 13], [5, 13], [3, 7, 11, 15], [1, 5, 9, 13], [9], [5, 13],
    ]);
  });

  it("leaves patterns 10 to 16 empty", () => {
    for (const p of patterns.slice(9)) {
      expect(hitsOf(p)).toEqual([]);
      expect(stepsOn(p)).toEqual([]);
    }
  });

  it("lets a later sound of a lane take a shared step, the earlier ones waiting under it", () => {
    const pattern = patternOfHits([[1, [3]], [5, [3, 4]], [9, [3]]], [], 120);
    expect(pattern.lanes[0][2]).toEqual({ instrument: 9, fill: 1, morph: null, stack: [1, 5] });
    expect(pattern.lanes[0][3]).toEqual({ instrument: 5, fill: 1, morph: null });
  });
});

describe("demo labels", () => {
  const { patterns } = factoryDocument();

  it("names patterns 5 to 9 by their style while they are untouched", () => {
    expect(patterns.map((p, i) => demoLabel(i, p))).toEqual([
      null, null, null, null, "HIP HOP", "DISCO", "TENCHO", "HALF-TIME", "DNB", null, null, null, null, null, null, null,
    ]);
    expect(demoLabel(4, JSON.parse(JSON.stringify(patterns[4])))).toBe("HIP HOP");
  });

  it.each([
    ["a step turned off", (p: Pattern): Pattern => ({ ...p, lanes: p.lanes.map((lane, l) => (l === 0 ? lane.map((c, k) => (k === 0 ? EMPTY_CELL : c)) : lane)) })],
    ["an accent added", (p: Pattern): Pattern => ({ ...p, accents: p.accents.map((a, k) => a || k === 1) })],
    ["the tempo changed", (p: Pattern): Pattern => ({ ...p, tempo: 81 })],
    ["the tempo removed", (p: Pattern): Pattern => ({ lanes: p.lanes, accents: p.accents })],
    ["a fill set", (p: Pattern): Pattern => ({ ...p, lanes: p.lanes.map((lane) => lane.map((c) => (c.instrument === 3 ? { ...c, fill: 2 } : c))) })],
    ["a sound waiting under a step", (p: Pattern): Pattern => ({ ...p, lanes: p.lanes.map((lane) => lane.map((c) => (c.instrument === 1 ? { ...c, stack: [5] } : c))) })],
  ])("drops the label once the pattern has %s", (_what, change) => {
    expect(demoLabel(4, change(patterns[4]))).toBeNull();
  });

  it("does not label a demo pattern copied to another place", () => {
    expect(demoLabel(5, patterns[4])).toBeNull();
    expect(demoLabel(9, patterns[4])).toBeNull();
  });
});

describe("the factory view", () => {
  it("edits sound 1 of pattern 1 at morph 0 and velocity 100, nothing muted or soloed", () => {
    const view = factoryView();
    expect(view).toMatchObject({ patternNumber: 1, selected: 0, morph: 0, velocity: 100 });
    expect([view.muted, view.soloed]).toEqual([Array(16).fill(false), Array(16).fill(false)]);
  });
});
