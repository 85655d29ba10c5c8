import { describe, expect, it } from "vitest";
import { toggleAccent } from "../../actions/steps";
import { factoryDocument, factoryView } from "../../model/factory";
import type { StudioState } from "../../model/types";
import { chainNote, emptyPatternNote } from "./chainNotes";

describe("chain note", () => {
  const cases: [string, number[], string | null][] = [
    ["an empty chain asks for patterns", [], "No chain yet. Tap patterns below in the order they play."],
    ["a chain with room says nothing", [1, 1, 2, 1, 3, 3, 1, 4], null],
    ["15 entries still have room", Array.from({ length: 15 }, () => 2), null],
    ["16 entries are full", Array.from({ length: 16 }, () => 2), "The chain is full (16). Tap a pattern to preview it."],
  ];
  it.each(cases)("%s", (_name, chain, text) => {
    expect(chainNote(chain)?.text ?? null).toBe(text);
  });
});

describe("empty pattern note", () => {
  const house = (patternNumber: number): StudioState => ({ doc: factoryDocument(), view: { ...factoryView(), patternNumber } });
  const cases: [string, StudioState, string | null][] = [
    ["a demo pattern has steps", house(1), null],
    ["pattern 10 of the House Kit has none", house(10), "Pattern 10 has no steps yet. Edit Pattern to add some, or add it to the chain as a rest."],
    ["accents alone are no steps", toggleAccent.perform(house(12), 0).state, "Pattern 12 has no steps yet. Edit Pattern to add some, or add it to the chain as a rest."],
  ];
  it.each(cases)("%s", (_name, state, text) => {
    expect(emptyPatternNote(state)).toBe(text);
  });
});
