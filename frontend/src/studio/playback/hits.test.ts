import { describe, expect, it } from "vitest";
import type { StepCell } from "../model/types";
import { capHits, collectHits, hitOf, type Hit } from "./hits";
import { fixturePattern } from "./patternFixture";

const cell = (instrument: number, morph: number | null = null): StepCell => ({ instrument, fill: 1, morph });

describe("the hit a step plays", () => {
  it.each([
    ["follows the Studio morph and velocity", cell(3), false, { morph: 0.25, velocity: 100 }, "3:0.25:100"],
    ["uses the step's locked morph over the Studio's", cell(3, 1), false, { morph: 0.25, velocity: 100 }, "3:1:100"],
    ["quantises the morph to 1/32", cell(3, 0.51), false, { morph: 0, velocity: 100 }, "3:0.5:100"],
    ["rounds a morph halfway between up", cell(3, 1 / 64), false, { morph: 0, velocity: 100 }, "3:0.03125:100"],
    ["clamps the morph to 0..1", cell(3), false, { morph: 1.4, velocity: 100 }, "3:1:100"],
    ["plays an accented step at 127", cell(3), true, { morph: 0, velocity: 40 }, "3:0:127"],
    ["rounds the velocity", cell(3), false, { morph: 0, velocity: 99.6 }, "3:0:100"],
    ["clamps the velocity to 1..127", cell(3), false, { morph: 0, velocity: 0 }, "3:0:1"],
  ])("%s", (_name, stepCell, accented, context, key) => {
    expect(hitOf(stepCell, accented, context).key).toBe(key);
  });

  it("collects each distinct hit once, in step order, with accents and locked morphs apart", () => {
    const patterns = [
      fixturePattern(120, [{ sound: 1, steps: [0, 4] }, { sound: 6, steps: [2], morph: 0.5 }], [4]),
      fixturePattern(120, [{ sound: 1, steps: [0] }, { sound: 6, steps: [1] }]),
    ];
    expect(collectHits(patterns, { morph: 0, velocity: 90 }).map((h) => h.key)).toEqual(["1:0:90", "6:0.5:90", "1:0:127", "6:0:90"]);
  });
});

describe("keeping at most 128 hits", () => {
  const hit = (instrument: number, velocity: number): Hit => ({ instrument, morph: 0, velocity, key: `${instrument}:0:${velocity}` });

  it("keeps one hit of every instrument before the rest, in their order", () => {
    // 127 velocities of sound 1, then sounds 2 and 3: plain truncation would lose both.
    const hits = [...Array.from({ length: 127 }, (_, v) => hit(1, v + 1)), hit(2, 5), hit(3, 5)];
    const kept = capHits(hits);
    expect(kept).toHaveLength(128);
    expect(kept.slice(-3).map((h) => h.key)).toEqual(["1:0:126", "2:0:5", "3:0:5"]);
    expect(kept.some((h) => h.key === "1:0:127")).toBe(false);
  });

  it("keeps everything under the cap", () => {
    const hits = [hit(4, 1), hit(2, 1)];
    expect(capHits(hits)).toEqual(hits);
  });
});
