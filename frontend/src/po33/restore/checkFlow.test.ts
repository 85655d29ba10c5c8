import { describe, expect, it } from "vitest";
import { CHECK_START, checkStep, nextCheck, type CheckAction, type CheckState } from "./checkFlow";

const run = (...actions: CheckAction[]): CheckState => actions.reduce(nextCheck, CHECK_START);
const compared = (checked: Extract<CheckAction, { type: "compared" }>["checked"]): CheckAction => ({ type: "compared", checked });
const nothing = { title: "Nothing Heard", body: "Nothing came in." };

describe("the check's phases", () => {
  it.each<[string, CheckAction[], CheckState, 0 | 1 | 2]>([
    ["Record Check records", [{ type: "record" }], { phase: "recording" }, 0],
    ["a take is compared", [{ type: "record" }, { type: "take" }], { phase: "processing" }, 1],
    ["the same body is checked", [{ type: "record" }, { type: "take" }, compared({ result: { kind: "checked" } })], { phase: "checked", result: { kind: "checked" } }, 2],
    [
      "another body differs",
      [{ type: "record" }, { type: "take" }, compared({ result: { kind: "differs", offset: 3, key: 0, seconds: 1 } })],
      { phase: "differs", result: { kind: "differs", offset: 3, key: 0, seconds: 1 } },
      2,
    ],
    [
      "a take that didn't read fails the check, with why",
      [{ type: "record" }, { type: "take" }, compared({ result: { kind: "short", seconds: 4 }, note: "One channel is silent." })],
      { phase: "check-failed", result: { kind: "short", seconds: 4 }, note: "One channel is silent." },
      2,
    ],
    ["nothing heard goes back to ready, saying so", [{ type: "record" }, { type: "not-recorded", notice: nothing }], { phase: "check-ready", notice: nothing }, 0],
    ["a finished check can run again", [{ type: "record" }, { type: "take" }, compared({ result: { kind: "unreadable" } }), { type: "again" }], CHECK_START, 0],
  ])("%s", (_, actions, expected, step) => {
    const state = run(...actions);
    expect(state).toEqual(expected);
    expect(checkStep(state)).toBe(step);
  });

  it("ignores a comparison that arrives while nothing is being compared", () => {
    expect(run(compared({ result: { kind: "checked" } }))).toEqual(CHECK_START);
    expect(run({ type: "record" }, compared({ result: { kind: "checked" } }))).toEqual({ phase: "recording" });
  });
});
