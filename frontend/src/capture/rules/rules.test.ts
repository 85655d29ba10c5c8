import { describe, expect, it } from "vitest";
import { levelAt, levelFromPeak } from "./level";
import { ARMED_START, LEAD_IN_START, armedStep, leadInStep, thresholdFor, type LevelPoint } from "./startDetection";
import { silenceStart, silenceStep } from "./silenceStop";
import { TRIM_THRESHOLD, keptPart, trimmedPart } from "./keptPart";
import { monoRecordingCap, stereoArmedWait, stereoRecordingLimit } from "./limits";
import { HISTORY_SLICES, emptyHistory, historySlice, recordInHistory } from "./levelHistory";

/** Reports every `step` ms from `from` to `to` (exclusive) at `level`. */
function run(from: number, to: number, level: number, step = 20): LevelPoint[] {
  const points: LevelPoint[] = [];
  for (let t = from; t < to; t += step) points.push({ t, level });
  return points;
}

describe("level", () => {
  it.each([
    [0, 0],
    [-1, 0],
    [0.001, 0],
    [0.0005, 0],
    [1, 1],
    [2, 1],
    [0.01, 1 / 3],
    [Math.pow(10, -45 / 20), 0.25],
    [Math.pow(10, -30 / 20), 0.5],
  ])("peak %f reads %f", (peak, level) => {
    expect(levelFromPeak(peak)).toBeCloseTo(level, 9);
  });

  it("reads only the last 256 samples before the end", () => {
    const samples = new Float32Array(1000);
    samples[100] = 1;
    samples[900] = 0.01;
    expect(levelAt(samples)).toBeCloseTo(1 / 3, 6);
    expect(levelAt(samples, 357)).toBe(0);
    expect(levelAt(samples, 356)).toBe(1);
  });
});

describe("lead-in", () => {
  const feed = (points: LevelPoint[]) => points.reduce(leadInStep, LEAD_IN_START);

  it("learns a hum of 0.3 as the floor, so only 0.4 or more later counts", () => {
    const state = feed(run(0, 5000, 0.3));
    expect(state.noiseFloor).toBe(0.3);
    expect(state.earlyStart).toBeNull();
    expect(thresholdFor(state.noiseFloor)).toBeCloseTo(0.4, 9);
    const armed = [...run(5000, 7000, 0.39)].reduce((s, p) => armedStep(s, p, thresholdFor(0.3)), ARMED_START);
    expect(armed.start).toBeNull();
    const heard = run(5000, 7000, 0.4).reduce((s, p) => armedStep(s, p, thresholdFor(0.3)), ARMED_START);
    expect(heard.start).toBe(5000);
  });

  it.each([
    ["a level of 0.5 at once", [...run(0, 2000, 0.1), { t: 2000, level: 0.6 }], 2000],
    ["0.5 after a rise, at the rise", [...run(0, 2000, 0.1), ...run(2000, 2300, 0.3), { t: 2300, level: 0.7 }], 2000],
    ["θ held a second, at its first time", [...run(0, 1000, 0.1), ...run(1000, 2020, 0.3)], 1000],
    ["0.5 after a gap, now", [...run(0, 1000, 0.1), ...run(1000, 1200, 0.3), { t: 1800, level: 0.6 }], 1800],
  ])("finds an early start: %s", (_name, points, start) => {
    expect(feed(points).earlyStart).toBe(start);
  });

  it.each([
    ["θ held under a second", [...run(0, 1000, 0.1), ...run(1000, 1990, 0.3)]],
    ["θ held across a gap of 600 ms", [...run(0, 1000, 0.1), ...run(1000, 1500, 0.3), ...run(2100, 2700, 0.3)]],
    ["θ broken by a quiet report", [...run(0, 1000, 0.1), ...run(1000, 1500, 0.3), { t: 1500, level: 0.1 }, ...run(1520, 2400, 0.3)]],
  ])("no early start: %s", (_name, points) => {
    expect(feed(points).earlyStart).toBeNull();
  });

  it.each([
    ["the very first report", [{ t: 0, level: 0.3 }], 0.3],
    ["a hum that comes in after silent reports and a partial window", [...run(0, 200, 0), { t: 200, level: 0.31 }, ...run(220, 3000, 0.43)], 0.43],
  ])("counts %s as noise even when above 0.25", (_name, points, floor) => {
    const state = feed(points);
    expect(state.noiseFloor).toBe(floor);
    expect(state.earlyStart).toBeNull();
  });
});

describe("armed start", () => {
  it.each([
    ["held a second from its beginning", run(0, 1020, 0.5), 0],
    ["a new run after a gap starts anew", [...run(0, 800, 0.5), ...run(1400, 2420, 0.5)], 1400],
    ["a dip restarts the second", [...run(0, 800, 0.5), { t: 800, level: 0.1 }, ...run(820, 1840, 0.5)], 820],
  ])("%s", (_name, points, start) => {
    expect(points.reduce((s, p) => armedStep(s, p, 0.25), ARMED_START).start).toBe(start);
  });
});

describe("silence stop", () => {
  const after = (heard: boolean, points: LevelPoint[], threshold = 0.25) => points.reduce((s, p) => silenceStep(s, p, threshold), silenceStart(heard));

  it("keeps recording through 4.9 s of quiet and a click, then stops after 5 s", () => {
    const quietThenClick = [...run(0, 1000, 0.8), ...run(1000, 5900, 0.05), { t: 5900, level: 0.6 }];
    const state = after(true, quietThenClick);
    expect(state.stop).toBe(false);
    expect(after(true, [...quietThenClick, ...run(5920, 10900, 0.05)]).stop).toBe(false);
    expect(after(true, [...quietThenClick, ...run(5920, 10940, 0.05)]).stop).toBe(true);
  });

  it("never stops before the sound was heard", () => {
    expect(after(false, run(0, 20000, 0.05)).stop).toBe(false);
    expect(after(false, [{ t: 0, level: 0.5 }, ...run(20, 5040, 0.05)]).stop).toBe(true);
  });

  it("restarts the quiet after a report gap", () => {
    expect(after(true, [...run(0, 3000, 0.05), ...run(3600, 8000, 0.05)]).stop).toBe(false);
  });

  it("goes quiet below this take's threshold, so a hum above −45 dBFS still stops", () => {
    const humAfterTransfer = [...run(0, 2000, 0.9), ...run(2000, 7100, 0.32)];
    expect(after(true, humAfterTransfer, 0.25).stop).toBe(false);
    expect(after(true, humAfterTransfer, thresholdFor(0.3)).stop).toBe(true);
  });
});

describe("kept part", () => {
  const f = 1000;
  it.each([
    ["no start: everything", null, 0],
    ["start 3 s into the lead-in: from T0 + 1 s", 3000, 1000],
    ["start at 1 s: never before T0", 1000, 0],
    ["start at 20 s: never after T0 + 5 s", 20000, 5000],
    ["start at 6.5 s: 4.5 s", 6500, 4500],
  ])("%s", (_name, startFrame, start) => {
    expect(keptPart(30000, f, startFrame)).toEqual({ start, end: 30000 });
  });
});

describe("trim", () => {
  const f = 100;
  const loud = TRIM_THRESHOLD * 1.001;
  const quiet = TRIM_THRESHOLD * 0.999;

  it.each([
    ["keeps half a second around the sound", { 200: loud, 300: -loud }, { start: 150, end: 351 }, { start: 0, end: 1000 }],
    ["limits the margins to the kept part", { 120: loud, 990: loud }, { start: 100, end: 1000 }, { start: 100, end: 1000 }],
    ["ignores sound before the kept part", { 50: 1, 500: loud }, { start: 450, end: 551 }, { start: 100, end: 1000 }],
    ["returns the kept part whole when nothing reaches the threshold", { 500: quiet }, { start: 100, end: 1000 }, { start: 100, end: 1000 }],
  ])("%s", (_name, samples, expected, range) => {
    const left = new Float32Array(1000);
    for (const [i, v] of Object.entries(samples)) left[Number(i)] = v;
    expect(trimmedPart([left], f, range)).toEqual(expected);
  });

  it("reads either channel", () => {
    const left = new Float32Array(1000);
    const right = new Float32Array(1000);
    left[400] = loud;
    right[700] = -loud;
    expect(trimmedPart([left, right], f, { start: 0, end: 1000 })).toEqual({ start: 350, end: 751 });
  });
});

describe("limits", () => {
  it.each([
    [48000, 360, 75],
    [44100, 360, 75],
    [96000, 312, 27],
    [192000, 164, 0],
  ])("at %i Hz the stereo limit is %i s and the armed wait %i s", (rate, limit, wait) => {
    expect(stereoRecordingLimit(rate)).toBe(limit);
    expect(stereoArmedWait(rate)).toBe(wait);
  });

  it("caps a mono take at its whole timeline plus the margin", () => {
    expect(monoRecordingCap(40, 75)).toBe(130);
  });
});

describe("level history", () => {
  it("cuts the budget into 56 slices and keeps each one's highest level", () => {
    const history = emptyHistory();
    const budget = 56;
    expect(historySlice(0, budget)).toBe(0);
    expect(historySlice(999, budget)).toBe(0);
    expect(historySlice(1000, budget)).toBe(1);
    expect(historySlice(200000, budget)).toBe(HISTORY_SLICES - 1);
    recordInHistory(history, 1500, budget, 0.4);
    expect(recordInHistory(history, 1600, budget, 0.3)).toBe(false);
    expect(recordInHistory(history, 1700, budget, 0.7)).toBe(true);
    expect(history[1]).toBe(0.7);
    expect(history.filter((v) => v > 0)).toHaveLength(1);
  });
});
