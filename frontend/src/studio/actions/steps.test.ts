import { describe, expect, it } from "vitest";
import { factoryDocument, factoryView } from "../model/factory";
import { EMPTY_CELL, type StepCell, type StudioState } from "../model/types";
import { setFill, toggledCell, toggleStep } from "./steps";

const cell = (instrument: number, stack?: number[]): StepCell => (stack ? { instrument, fill: 1, morph: null, stack } : { instrument, fill: 1, morph: null });

describe("toggling a sound on a step", () => {
  it.each([
    ["an empty step takes the sound", EMPTY_CELL, 5, cell(5), undefined],
    ["a sound of the lane takes over and the old one waits", cell(1), 5, cell(5, [1]), "Step 3: sound 5 plays; sound 1 waits under it."],
    ["toggling the playing sound again brings the waiting one back", cell(5, [1]), 5, cell(1), "Step 3: sound 1 plays again."],
    ["toggling a waiting sound removes it quietly", cell(5, [1]), 1, cell(5, []), undefined],
    ["the last sound toggled off empties the step", cell(9), 9, EMPTY_CELL, undefined],
    ["a fourth sound of the lane keeps all three waiting, oldest first", cell(9, [1, 5]), 13, cell(13, [1, 5, 9]), "Step 3: sound 13 plays; sound 9 waits under it."],
    ["with several waiting, the most recent comes back in order", cell(13, [1, 5, 9]), 13, cell(9, [1, 5]), "Step 3: sound 9 plays again."],
  ])("%s", (_name, before, sound, after, status) => {
    const result = toggledCell(before, sound, 3);
    expect({ ...result.cell, stack: result.cell.stack ?? [] }).toEqual({ ...after, stack: after.stack ?? [] });
    expect(result.status).toBe(status);
  });
});

describe("step actions on the current pattern", () => {
  const empty = (): StudioState => ({ doc: factoryDocument(), view: { ...factoryView(), patternNumber: 16 } });
  const laneCell = (state: StudioState, lane: number, step: number) => state.doc.patterns[15].lanes[lane][step];

  it("puts a sound in its own lane and leaves the others alone", () => {
    const { state } = toggleStep.perform(empty(), { sound: 7, step: 4 });
    expect(laneCell(state, 2, 4).instrument).toBe(7);
    expect([0, 1, 3].map((lane) => laneCell(state, lane, 4).instrument)).toEqual([0, 0, 0]);
  });

  it("sets a fill only on a step where the given sound plays", () => {
    const withFive = toggleStep.perform(toggleStep.perform(empty(), { sound: 1, step: 0 }).state, { sound: 5, step: 0 }).state;
    expect(setFill.perform(withFive, { sound: 1, step: 0, fill: 4 }).state).toBe(withFive);
    expect(laneCell(setFill.perform(withFive, { sound: 5, step: 0, fill: 40 }).state, 0, 0).fill).toBe(15);
  });

  it("ignores addresses outside the kit and the bar", () => {
    const state = empty();
    for (const address of [{ sound: 0, step: 0 }, { sound: 17, step: 0 }, { sound: 1, step: 16 }, { sound: 1, step: -1 }]) {
      expect(toggleStep.perform(state, address).state).toBe(state);
    }
  });
});
