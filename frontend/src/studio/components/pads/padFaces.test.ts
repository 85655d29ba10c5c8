import { describe, expect, it } from "vitest";
import { toggleStep } from "../../actions/steps";
import { factoryDocument, factoryView } from "../../model/factory";
import type { StudioState } from "../../model/types";
import { INITIAL_FACEPLATE, type Faceplate } from "./faceplate";
import { padFaces, type PadLight } from "./padFaces";

const house: StudioState = { doc: factoryDocument(), view: { ...factoryView(), patternNumber: 2, selected: 2 } };
// Rim (sound 5) on step 1 of pattern 1, where the Kick (sound 1, same lane) plays: the Kick waits.
const rimOverKick: StudioState = toggleStep.perform({ doc: factoryDocument(), view: factoryView() }, { sound: 5, step: 0 }).state;

const inMode = (mode: Faceplate["mode"], extra: Partial<Faceplate> = {}): Faceplate => ({ ...INITIAL_FACEPLATE, mode, ...extra });
const held = { latched: false, used: false };

/** The pads (1..16) with each light, for a compact expectation. */
function lit(faces: readonly { light: PadLight }[], light: PadLight): number[] {
  return faces.flatMap((face, i) => (face.light === light ? [i + 1] : []));
}

describe("pad lights", () => {
  const cases: [string, Faceplate, StudioState, { on: number[]; dim: number[] }][] = [
    ["sound mode lights the selected sound", inMode("sound"), house, { on: [3], dim: [] }],
    ["pattern mode lights the current pattern and dims the ones with steps", inMode("pattern"), house, { on: [2], dim: [1, 3, 4, 5, 6, 7, 8, 9] }],
    ["a chain being tapped lights its pads", inMode("pattern", { held: { pattern: held }, chainTaps: [4, 12] }), house, { on: [4, 12], dim: [1, 2, 3, 5, 6, 7, 8, 9] }],
    ["the copy gesture shows the patterns", inMode("sound", { held: { write: held, pattern: held } }), house, { on: [2], dim: [1, 3, 4, 5, 6, 7, 8, 9] }],
    ["write mode lights the steps of the selected sound (Snare on 13 in pattern 2)", inMode("write"), house, { on: [13], dim: [] }],
    ["write mode dims a step where the selected sound waits", inMode("write"), rimOverKick, { on: [5, 9, 13], dim: [1] }],
    ["acc armed in write mode lights the accents", inMode("write", { accent: true }), house, { on: [1, 5, 9, 13], dim: [] }],
  ];
  it.each(cases)("%s", (_name, faceplate, state, expected) => {
    const faces = padFaces(faceplate, state);
    expect({ on: lit(faces, "on"), dim: lit(faces, "dim") }).toEqual(expected);
  });
});

describe("pad captions", () => {
  it("name the sounds in sound mode and the demo styles in pattern mode", () => {
    expect(padFaces(inMode("sound"), house).slice(0, 2).map((f) => f.caption)).toEqual(["Kick", "Kick Short"]);
    expect(padFaces(inMode("pattern"), house).slice(3, 10).map((f) => f.caption)).toEqual(["PTN 04", "HIP HOP", "DISCO", "TENCHO", "HALF-TIME", "DNB", "PTN 10"]);
  });
});
