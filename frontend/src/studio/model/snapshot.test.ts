import { describe, expect, it } from "vitest";
import { factoryDocument } from "./factory";
import { defaultParams } from "./params";
import { cleanPattern, emptyPattern, isPatternEmpty, loadSnapshot, patternFromGrid, snapshotOf } from "./snapshot";
import { EMPTY_CELL, type Pattern, type StepCell, type StudioDocument } from "./types";

const viaJson = (value: unknown): unknown => JSON.parse(JSON.stringify(value));

function withPatterns(doc: StudioDocument, changes: Record<number, Pattern>): StudioDocument {
  return { ...doc, patterns: doc.patterns.map((p, i) => changes[i] ?? p) };
}

function withCell(pattern: Pattern, lane: number, step: number, cell: StepCell): Pattern {
  return { ...pattern, lanes: pattern.lanes.map((l, i) => (i === lane ? l.map((c, k) => (k === step ? cell : c)) : l)) };
}

/** The cell lane 0, step 1 loads as, given as raw snapshot data. */
function loadedCell(cell: unknown): StepCell {
  return cleanPattern({ lanes: [[cell]] }).lanes[0][0];
}

describe("snapshot round trip", () => {
  const busy = withPatterns(factoryDocument(), {
    9: { ...withCell(emptyPattern(), 2, 4, { instrument: 7, fill: 3, morph: 0.25, stack: [3, 11] }), tempo: 99 },
    10: { ...emptyPattern(), tempo: 61 },
  });

  it.each([
    ["the House Kit", factoryDocument()],
    ["a document with stacks, fills, locked morphs and a tempo-only pattern", busy],
    ["a document without a chain", { ...busy, chain: [], swing: 7.5, baseTempo: 60 }],
  ])("loads %s back as it was", (_what, doc) => {
    expect(loadSnapshot(viaJson(snapshotOf(doc)))).toEqual(doc);
    expect(loadSnapshot(viaJson(snapshotOf(doc, true)))).toEqual(doc);
  });
});

describe("snapshotOf", () => {
  const doc = withPatterns(factoryDocument(), {
    9: { ...emptyPattern(), tempo: 90 },
    10: { ...emptyPattern(), accents: emptyPattern().accents.map((_, k) => k === 3) },
  });

  it("carries only the patterns with a tempo, an accent or a step, numbered from 0", () => {
    expect(snapshotOf(doc).patterns.map((p) => p.patternNumber)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(snapshotOf(doc, true).patterns.map((p) => p.patternNumber)).toEqual(Array.from({ length: 16 }, (_, i) => i));
  });

  it("stores the chain from 0, and leaves it out when empty", () => {
    expect(snapshotOf(doc).patternChain).toEqual([0, 0, 1, 0, 2, 2, 0, 3]);
    expect("patternChain" in snapshotOf({ ...doc, chain: [] })).toBe(false);
  });

  it("carries kit, names, tempo and swing", () => {
    const snapshot = snapshotOf({ ...doc, swing: 4 });
    expect(snapshot).toMatchObject({ version: 1, instruments: doc.kit, names: doc.voiceNames, tempo: 124, swing: 4 });
  });
});

describe("loading a step cell", () => {
  it.each([
    ["a sound of another lane", { instrument: 2 }, EMPTY_CELL],
    ["sound 0", { instrument: 0, fill: 3 }, EMPTY_CELL],
    ["sound 17", { instrument: 17 }, EMPTY_CELL],
    ["a fractional sound", { instrument: 1.5 }, EMPTY_CELL],
    ["a sound given as text", { instrument: "1" }, EMPTY_CELL],
    ["no object", 5, EMPTY_CELL],
    ["a missing fill", { instrument: 5 }, { instrument: 5, fill: 1, morph: null }],
    ["fill 0", { instrument: 5, fill: 0 }, { instrument: 5, fill: 1, morph: null }],
    ["fill 20", { instrument: 5, fill: 20 }, { instrument: 5, fill: 15, morph: null }],
    ["fill 2.6", { instrument: 5, fill: 2.6 }, { instrument: 5, fill: 3, morph: null }],
    ["fill as text", { instrument: 5, fill: "4" }, { instrument: 5, fill: 1, morph: null }],
    ["morph 1.5", { instrument: 1, morph: 1.5 }, { instrument: 1, fill: 1, morph: 1 }],
    ["morph -0.2", { instrument: 1, morph: -0.2 }, { instrument: 1, fill: 1, morph: 0 }],
    ["morph 0.25", { instrument: 1, morph: 0.25 }, { instrument: 1, fill: 1, morph: 0.25 }],
    ["morph null", { instrument: 1, morph: null }, { instrument: 1, fill: 1, morph: null }],
    ["an empty stack", { instrument: 1, stack: [] }, { instrument: 1, fill: 1, morph: null }],
    ["a stack that is no list", { instrument: 1, stack: 5 }, { instrument: 1, fill: 1, morph: null }],
    ["a stack of strays", { instrument: 1, stack: [5, 2, 1, 9, 5, 13, 17, "9"] }, { instrument: 1, fill: 1, morph: null, stack: [9, 5, 13] }],
    ["a stack of one", { instrument: 13, stack: [13, 9] }, { instrument: 13, fill: 1, morph: null, stack: [9] }],
  ])("keeps %s as expected", (_what, raw, expected) => {
    expect(loadedCell(raw)).toEqual(expected);
  });

  it("checks each cell against the lane it is in", () => {
    const pattern = cleanPattern({ lanes: [[], [{ instrument: 6 }, { instrument: 5 }], [], [null, null, { instrument: 16 }]] });
    expect(pattern.lanes[1].slice(0, 2)).toEqual([{ instrument: 6, fill: 1, morph: null }, EMPTY_CELL]);
    expect(pattern.lanes[3][2]).toEqual({ instrument: 16, fill: 1, morph: null });
  });
});

describe("loading a pattern", () => {
  it.each([
    [300, 240],
    [20, 60],
    [100.4, 100],
    [59.6, 60],
    ["120", undefined],
    [null, undefined],
    [NaN, undefined],
  ])("loads tempo %o as %o", (raw, tempo) => {
    expect(cleanPattern({ tempo: raw }).tempo).toBe(tempo);
  });

  it("keeps only accents that are true, always 16 of them", () => {
    expect(cleanPattern({ accents: [true, 1, "true", true] }).accents).toEqual([true, false, false, true, ...Array(12).fill(false)]);
  });

  it("gives an empty pattern for anything that is not one", () => {
    expect(cleanPattern("pattern")).toEqual(emptyPattern());
  });
});

describe("the older 16 × 16 grid", () => {
  const grid = Array.from({ length: 16 }, () => Array(16).fill(false));
  grid[0][0] = true; // sound 1
  grid[4][0] = true; // sound 5, same lane and step: sound 1 comes first
  grid[4][1] = true;
  grid[8][1] = true; // sound 9 loses to sound 5
  grid[15][15] = true; // sound 16

  it("plays the first sound of each lane whose step is on", () => {
    const pattern = patternFromGrid(grid);
    expect(pattern.lanes[0].slice(0, 2).map((c) => c.instrument)).toEqual([1, 5]);
    expect(pattern.lanes[0][0]).toEqual({ instrument: 1, fill: 1, morph: null });
    expect(pattern.lanes[3][15]).toEqual({ instrument: 16, fill: 1, morph: null });
    expect(pattern.lanes.flat().filter((c) => c.instrument !== 0)).toHaveLength(3);
  });

  it.each([["x"], [[]], [[["yes"]]]])("reads %j as an empty pattern", (raw) => {
    expect(patternFromGrid(raw)).toEqual(emptyPattern());
  });
});

describe("loading a snapshot", () => {
  it.each([[null], [3], ["snapshot"], [[]]])("refuses %j", (raw) => {
    expect(loadSnapshot(raw)).toBeNull();
  });

  it("fills everything missing with defaults", () => {
    const doc = loadSnapshot({}) as StudioDocument;
    expect(doc.kit).toEqual(Array.from({ length: 16 }, (_, i) => ({ instrument: i + 1, left: defaultParams(), right: defaultParams() })));
    expect(doc.voiceNames).toEqual(Array(16).fill(""));
    expect(doc.patterns).toEqual(Array.from({ length: 16 }, emptyPattern));
    expect([doc.chain, doc.baseTempo, doc.swing]).toEqual([[], 120, 0]);
  });

  it("matches sounds by instrument number", () => {
    const doc = loadSnapshot({
      instruments: [{ instrument: 3, left: { mix: 0.5 }, right: { mix: 2 } }, { instrument: 99, left: { mix: 0.9 } }, "x", { instrument: 3, left: { mix: 0.7 } }],
    }) as StudioDocument;
    expect(doc.kit[2]).toEqual({ instrument: 3, left: { ...defaultParams(), mix: 0.5 }, right: { ...defaultParams(), mix: 1 } });
    expect(doc.kit.filter((s) => s.instrument !== 3).every((s) => s.left.mix === defaultParams().mix)).toBe(true);
  });

  it("cleans names", () => {
    const doc = loadSnapshot({ names: ["  Kick ", 7, null, "A very long name indeed"] }) as StudioDocument;
    expect(doc.voiceNames.slice(0, 5)).toEqual(["Kick", "", "", "A very long name", ""]);
    expect(doc.voiceNames).toHaveLength(16);
  });

  it("places patterns by number and ignores numbers outside 0..15", () => {
    const accented = { accents: [true] };
    const doc = loadSnapshot({
      patterns: [16, -1, 2.5, "3", null].map((patternNumber) => ({ ...accented, patternNumber })).concat({ ...accented, patternNumber: 15 }),
    }) as StudioDocument;
    expect(doc.patterns.map((p) => p.accents[0])).toEqual([...Array(15).fill(false), true]);
  });

  it.each([
    ["20 entries", Array.from({ length: 20 }, (_, i) => i % 16), Array.from({ length: 16 }, (_, i) => i + 1)],
    ["strays", [0, 16, -1, 3.5, "2", null, 15], [1, 16]],
    ["no list", "0,1", []],
  ])("keeps the valid chain entries of %s, at most 16", (_what, patternChain, chain) => {
    expect(loadSnapshot({ patternChain })?.chain).toEqual(chain);
  });

  it.each([
    [{}, 120, 0],
    [{ tempo: 300, swing: 20 }, 240, 12],
    [{ tempo: 99.5, swing: -1 }, 100, 0],
    [{ tempo: "fast", swing: 5.5 }, 120, 5.5],
    [{ tempo: 30, swing: "lots" }, 60, 0],
  ])("reads %o as tempo %i and swing %d", (raw, tempo, swing) => {
    const doc = loadSnapshot(raw) as StudioDocument;
    expect([doc.baseTempo, doc.swing]).toEqual([tempo, swing]);
  });
});

describe("isPatternEmpty", () => {
  const empty = emptyPattern();
  it.each([
    ["an empty pattern", empty, true],
    ["a pattern with only its own tempo", { ...empty, tempo: 100 }, true],
    ["a pattern with an accent", { ...empty, accents: empty.accents.map((_, k) => k === 15) }, false],
    ["a pattern with a step", withCell(empty, 3, 15, { instrument: 4, fill: 1, morph: null }), false],
  ])("calls %s empty: %s", (_what, pattern, isEmpty) => {
    expect(isPatternEmpty(pattern)).toBe(isEmpty);
  });
});
