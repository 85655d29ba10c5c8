import { describe, expect, it } from "vitest";
import {
  INITIAL_FACEPLATE,
  knobRoles,
  nextFaceplate,
  type Faceplate,
  type FaceplateEffect,
  type FaceplateEvent,
  type FaceplateKey,
} from "./faceplate";

const down = (key: FaceplateKey): FaceplateEvent => ({ type: "keyDown", key });
const latch = (key: FaceplateKey): FaceplateEvent => ({ type: "keyDown", key, latch: true });
const up = (key: FaceplateKey): FaceplateEvent => ({ type: "keyUp", key });
const tapKey = (key: FaceplateKey) => [down(key), up(key)];
const padDown = (pad: number): FaceplateEvent => ({ type: "padDown", pad });
const padUp = (pad: number): FaceplateEvent => ({ type: "padUp", pad });
const tap = (pad: number) => [padDown(pad), padUp(pad)];

function play(events: readonly FaceplateEvent[], from: Faceplate = INITIAL_FACEPLATE) {
  let faceplate = from;
  const effects: FaceplateEffect[] = [];
  for (const event of events) {
    const step = nextFaceplate(faceplate, event);
    faceplate = step.faceplate;
    effects.push(...step.effects);
  }
  return { faceplate, effects };
}

describe("a press of pad 3 in each mode and hold", () => {
  const cases: [string, FaceplateEvent[], FaceplateEffect[]][] = [
    ["sound mode", [], [{ kind: "selectSound", sound: 2 }, { kind: "audition", sound: 2, accented: false }, { kind: "holdLaneMute", lane: 2 }]],
    ["sound mode, acc armed", tapKey("acc"), [{ kind: "selectSound", sound: 2 }, { kind: "audition", sound: 2, accented: true }, { kind: "holdLaneMute", lane: 2 }]],
    ["sound held", [down("sound")], [{ kind: "selectSound", sound: 2 }, { kind: "audition", sound: 2, accented: false }, { kind: "holdSolo", sound: 2 }]],
    ["bpm held in sound mode", [down("bpm")], [{ kind: "selectSound", sound: 2 }, { kind: "audition", sound: 2, accented: false }, { kind: "holdLaneMute", lane: 2 }]],
    ["pattern mode", tapKey("pattern"), [{ kind: "choosePattern", pattern: 3 }]],
    ["pattern held", [down("pattern")], [{ kind: "choosePattern", pattern: 3 }]],
    ["write mode", tapKey("write"), [{ kind: "toggleStep", step: 2 }]],
    ["write mode, acc armed", [...tapKey("write"), ...tapKey("acc")], [{ kind: "toggleAccent", step: 2 }]],
    ["write and pattern held", [down("write"), down("pattern")], [{ kind: "copyPattern", to: 3 }]],
    ["write and pattern held in write mode", [...tapKey("write"), down("write"), down("pattern")], [{ kind: "copyPattern", to: 3 }]],
    ["write and pattern latched", [latch("write"), up("write"), latch("pattern"), up("pattern")], [{ kind: "copyPattern", to: 3 }]],
  ];
  it.each(cases)("%s", (_name, setup, expected) => {
    const before = play(setup).faceplate;
    expect(play([padDown(3)], before).effects).toEqual(expected);
  });
});

describe("gestures over time", () => {
  const cases: [string, FaceplateEvent[], FaceplateEffect[]][] = [
    ["holding pattern and tapping several pads makes a chain in that order when pattern is let go",
      [down("pattern"), ...tap(1), ...tap(1), ...tap(2), ...tap(4), up("pattern")],
      [{ kind: "choosePattern", pattern: 1 }, { kind: "makeChain", patterns: [1, 1, 2, 4] }]],
    ["a single pad tapped with pattern held only switches the pattern",
      [down("pattern"), ...tap(5), up("pattern")],
      [{ kind: "choosePattern", pattern: 5 }]],
    ["a chain made with a latched pattern key ends when the key is pressed again",
      [latch("pattern"), up("pattern"), ...tap(2), ...tap(3), down("pattern"), up("pattern")],
      [{ kind: "choosePattern", pattern: 2 }, { kind: "makeChain", patterns: [2, 3] }]],
    ["a pad held with sound stays soloed after sound is let go, until the pad is",
      [down("sound"), padDown(2), up("sound"), padUp(2)],
      [{ kind: "selectSound", sound: 1 }, { kind: "audition", sound: 1, accented: false }, { kind: "holdSolo", sound: 1 }, { kind: "releaseSolo", sound: 1 }]],
    ["a pad already down when sound is pressed is not soloed, and its lane stays muted until it is let go",
      [padDown(2), down("sound"), padUp(2), up("sound")],
      [{ kind: "selectSound", sound: 1 }, { kind: "audition", sound: 1, accented: false }, { kind: "holdLaneMute", lane: 1 }, { kind: "releaseLaneMute", lane: 1 }]],
    ["two pads of one lane hold its mute until both are let go; another lane's pad mutes that lane",
      [padDown(1), padDown(5), padDown(2), padUp(1), padUp(5), padUp(2)],
      [
        { kind: "selectSound", sound: 0 }, { kind: "audition", sound: 0, accented: false }, { kind: "holdLaneMute", lane: 0 },
        { kind: "selectSound", sound: 4 }, { kind: "audition", sound: 4, accented: false },
        { kind: "selectSound", sound: 1 }, { kind: "audition", sound: 1, accented: false }, { kind: "holdLaneMute", lane: 1 },
        { kind: "releaseLaneMute", lane: 0 },
        { kind: "releaseLaneMute", lane: 1 },
      ]],
    ["losing the faceplate lets go of every held lane mute",
      [padDown(4), padDown(8), { type: "releaseAll" }],
      [
        { kind: "selectSound", sound: 3 }, { kind: "audition", sound: 3, accented: false }, { kind: "holdLaneMute", lane: 3 },
        { kind: "selectSound", sound: 7 }, { kind: "audition", sound: 7, accented: false },
        { kind: "releaseLaneMute", lane: 3 },
      ]],
    ["losing the faceplate ends the solos and keeps the chain tapped so far",
      [down("sound"), padDown(3), latch("pattern"), up("pattern"), ...tap(7), ...tap(8), { type: "releaseAll" }],
      [
        { kind: "selectSound", sound: 2 },
        { kind: "audition", sound: 2, accented: false },
        { kind: "holdSolo", sound: 2 },
        { kind: "choosePattern", pattern: 7 },
        { kind: "releaseSolo", sound: 2 },
        { kind: "makeChain", patterns: [7, 8] },
      ]],
  ];
  it.each(cases)("%s", (_name, events, expected) => {
    expect(play(events).effects).toEqual(expected);
  });

  it("keeps only the first 16 pads of a chain tapped in one hold", () => {
    const taps = Array.from({ length: 18 }, (_, i) => tap((i % 16) + 1)).flat();
    const { effects } = play([down("pattern"), ...taps, up("pattern")]);
    expect(effects[effects.length - 1]).toEqual({ kind: "makeChain", patterns: Array.from({ length: 16 }, (_, i) => i + 1) });
  });
});

describe("modes", () => {
  const cases: [string, FaceplateEvent[], Faceplate["mode"]][] = [
    ["a tap of write enters write mode", tapKey("write"), "write"],
    ["a second tap of write leaves it", [...tapKey("write"), ...tapKey("write")], "sound"],
    ["write held while a step is pressed is no tap", [...tapKey("write"), down("write"), ...tap(1), up("write")], "write"],
    ["the copy gesture leaves the mode as it was", [down("write"), down("pattern"), ...tap(6), up("pattern"), up("write")], "sound"],
    ["letting go of a latched write is no tap", [latch("write"), up("write"), down("write"), up("write")], "sound"],
    ["pattern switches the pads to patterns", [...tapKey("write"), ...tapKey("pattern")], "pattern"],
    ["sound switches them back", [...tapKey("pattern"), ...tapKey("sound")], "sound"],
    ["losing the faceplate with write held is no tap", [down("write"), { type: "releaseAll" }], "sound"],
  ];
  it.each(cases)("%s", (_name, events, mode) => {
    expect(play(events).faceplate.mode).toBe(mode);
  });
});

describe("knobs", () => {
  const cases: [string, FaceplateEvent[], ReturnType<typeof knobRoles>][] = [
    ["turn pitch and morph", [], { a: "pitch", b: "morph" }],
    ["turn swing and tempo while bpm is held", [down("bpm")], { a: "swing", b: "tempo" }],
    ["turn swing and tempo while bpm is latched", [latch("bpm"), up("bpm")], { a: "swing", b: "tempo" }],
    ["go back once bpm is let go", [down("bpm"), up("bpm")], { a: "pitch", b: "morph" }],
  ];
  it.each(cases)("%s", (_name, events, roles) => {
    expect(knobRoles(play(events).faceplate)).toEqual(roles);
  });
});
