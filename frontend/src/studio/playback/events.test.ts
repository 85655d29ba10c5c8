import { describe, expect, it } from "vitest";
import { laneCuts, placePatternEvents, type HitEvent, type Placement } from "./events";
import { fixturePattern } from "./patternFixture";

const ALL_ON = Array(16).fill(1);
const placement = (swing: number, rowGains: readonly number[] = ALL_ON): Placement => ({
  swing,
  rowGains,
  hitKey: (cell, accented) => `${cell.instrument}${accented ? "!" : ""}`,
});
const EVERY_STEP = Array.from({ length: 16 }, (_, i) => i);
const L = 0.125; // one step at 120 BPM

const times = (events: readonly HitEvent[]) => events.map((e) => e.time);

describe("placing a pattern's hits in time", () => {
  it.each([
    ["swing 0 leaves the grid straight", 0, 0],
    ["swing 6 delays odd steps a quarter step", 6, 0.25],
    ["swing 12 delays odd steps half a step", 12, 0.5],
    ["swing beyond 12 is held at half a step", 30, 0.5],
    ["negative swing is straight", -4, 0],
  ])("%s", (_name, swing, share) => {
    const events = placePatternEvents([fixturePattern(120, [{ sound: 1, steps: EVERY_STEP }])], placement(swing));
    expect(times(events)).toEqual(EVERY_STEP.map((k) => expect.closeTo(k * L + (k % 2 === 1 ? share * L : 0), 12)));
  });

  it("gives accented steps gain 1 and the others 0.7, times the row gain, and skips silent rows", () => {
    const pattern = fixturePattern(120, [{ sound: 1, steps: [0, 1] }, { sound: 2, steps: [0] }, { sound: 3, steps: [1] }], [1]);
    const gains = [1, 0, 1, ...Array(13).fill(1)];
    const events = placePatternEvents([pattern], placement(0, gains));
    expect(events.map((e) => [e.instrument, e.time, e.gain, e.key])).toEqual([
      [1, 0, 0.7, "1"],
      [1, L, 1, "1!"],
      [3, L, 1, "3!"],
    ]);
  });

  it("starts each pattern where the one before ended, at its own tempo", () => {
    const events = placePatternEvents(
      [fixturePattern(120, [{ sound: 1, steps: [0, 15] }]), fixturePattern(60, [{ sound: 1, steps: [0, 1] }])],
      placement(0),
      1,
    );
    expect(times(events)).toEqual([1, expect.closeTo(1 + 15 * L, 12), expect.closeTo(1 + 16 * L, 12), expect.closeTo(1 + 16 * L + 2 * L, 12)]);
  });

  it("plays a fill of 3 as three hits a third of a step apart, each choking the one before", () => {
    const cut = laneCuts(placePatternEvents([fixturePattern(120, [{ sound: 1, steps: [4], fill: 3 }])], placement(0)));
    expect(cut.map((e) => [e.time, e.choke])).toEqual([
      [4 * L, { fadeStart: expect.closeTo(4 * L + L / 3 - 0.005, 12), end: 4 * L + L / 3 }],
      [4 * L + L / 3, { fadeStart: expect.closeTo(4 * L + (2 * L) / 3 - 0.005, 12), end: 4 * L + (2 * L) / 3 }],
      [4 * L + (2 * L) / 3, null],
    ]);
  });

  it("fades a hit from its own start when the next one comes within 5 ms", () => {
    // Fill 15 at 240 BPM: hits 4.17 ms apart, shorter than the fade.
    const cut = laneCuts(placePatternEvents([fixturePattern(240, [{ sound: 1, steps: [0], fill: 15 }])], placement(0)));
    expect(cut[0].choke).toEqual({ fadeStart: 0, end: cut[1].time });
  });

  it("lets the next step's hit cut a swung fill that spills past it, and the spilled hit cut that one", () => {
    // Swing 12: step 1 starts at 1.5 L; fill 3 puts its last hit at 2.17 L, after step 2's hit at 2 L.
    const pattern = fixturePattern(120, [{ sound: 1, steps: [1], fill: 3 }, { sound: 5, steps: [2] }]);
    const cut = laneCuts(placePatternEvents([pattern], placement(12)));
    expect(cut.map((e) => [e.instrument, e.time, e.choke?.end ?? null])).toEqual([
      [1, 1.5 * L, expect.closeTo(1.5 * L + L / 3, 12)],
      [1, expect.closeTo(1.5 * L + L / 3, 12), 2 * L],
      [5, 2 * L, expect.closeTo(1.5 * L + (2 * L) / 3, 12)],
      [1, expect.closeTo(1.5 * L + (2 * L) / 3, 12), null],
    ]);
  });

  it.each([
    [12, 3],
    [12, 15],
    [7, 2],
    [3, 5],
  ])("with swing %s and fill %s on odd steps, no two hits of one lane ever sound together", (swing, fill) => {
    const pattern = fixturePattern(97, [{ sound: 1, steps: [1, 3, 5, 7, 9, 11, 13, 15], fill }, { sound: 5, steps: [0, 2, 4, 6, 8, 10, 12, 14] }, { sound: 2, steps: [1, 2] }]);
    const cut = laneCuts(placePatternEvents([pattern, pattern], placement(swing)));
    for (const lane of [0, 1]) {
      const ofLane = cut.filter((e) => e.lane === lane);
      ofLane.forEach((event, i) => {
        const later = ofLane.slice(i + 1);
        if (later.length === 0) return expect(event.choke).toBeNull();
        expect(event.choke?.end).toBe(Math.min(...later.map((e) => e.time)));
      });
    }
  });
});
