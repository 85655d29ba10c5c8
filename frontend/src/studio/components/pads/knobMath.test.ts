import { describe, expect, it } from "vitest";
import { dragged, keyed, knobAngle } from "./knobMath";

const tempo = { min: 60, max: 240, step: 1 };
const morph = { min: 0, max: 1, step: 0.01 };

describe("knob turns", () => {
  const drags: [string, number, number, typeof tempo, number][] = [
    ["half the drag distance turns half the range", 120, 100, tempo, 210],
    ["a drag past the end stops at the end", 200, 400, tempo, 240],
    ["a drag down past the start stops at the start", 0.3, -500, morph, 0],
    ["a drag lands on a step", 0.5, 3, morph, 0.52],
  ];
  it.each(drags)("%s", (_name, start, pixelsUp, range, expected) => {
    expect(dragged(start, pixelsUp, range)).toBeCloseTo(expected, 9);
  });

  const keys: [string, number, typeof tempo, number | null][] = [
    ["ArrowUp", 120, tempo, 121],
    ["ArrowLeft", 60, tempo, 60],
    ["PageUp", 120, tempo, 138],
    ["PageDown", 0.05, morph, 0],
    ["End", 0.2, morph, 1],
    ["a", 0.2, morph, null],
  ];
  it.each(keys)("%s from %d", (key, value, range, expected) => {
    const result = keyed(key, value, range);
    if (expected === null) expect(result).toBeNull();
    else expect(result).toBeCloseTo(expected, 9);
  });

  it("points from one end of its sweep to the other", () => {
    expect([60, 150, 240].map((v) => knobAngle(v, tempo))).toEqual([-135, 0, 135]);
  });
});
