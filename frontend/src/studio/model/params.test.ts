import { describe, expect, it } from "vitest";
import { PARAM_GROUPS, PARAM_TABLE, clampParams, defaultParams, paramDefinition, paramsInGroup, type NumberParam } from "./params";
import { PARAM_KEYS, type ParamKey, type Params } from "./types";

const end = (overrides: Partial<Params> = {}): Params => ({ ...defaultParams(), ...overrides });
const DECAY = { modMode: 0 };
const SINE = { modMode: 0.5 };
const NOISE = { modMode: 1 };
const LIN = { nenvMod: 0.5 };

/** The ends whose modes change how a parameter is shown. */
function contextsOf(key: ParamKey): Partial<Params>[] {
  if (key === "modAmt") return [DECAY, SINE];
  if (key === "modRate") return [DECAY, SINE, NOISE];
  if (key === "nenvAtk" || key === "nenvDcy") return [{ nenvMod: 0 }, LIN];
  return [{}];
}

const GRID = [0, 0.0007, 0.013, 0.1, 0.25, 0.37, 0.4, 0.5, 0.63, 0.8, 0.91, 0.9993, 1];
const numberParams = PARAM_TABLE.filter((def): def is NumberParam => def.kind === "number");
const cases = numberParams.flatMap((def) => contextsOf(def.key).flatMap((context) => GRID.map((x) => ({ def, context, x }))));

describe("the parameter table", () => {
  it("holds every voice parameter once, grouped in the editor's order", () => {
    expect([...PARAM_TABLE.map((s) => s.key)].sort()).toEqual([...PARAM_KEYS].sort());
    expect(PARAM_GROUPS.map((g) => g.tab)).toEqual(["Osc", "Noise", "Mix", "Velocity"]);
    expect(PARAM_GROUPS.map((g) => paramsInGroup(g.group).map((s) => s.key))).toEqual([
      ["oscWave", "oscFreq", "modMode", "modAmt", "modRate", "oscAtk", "oscDcy"],
      ["nfilMod", "nfilFrq", "nfilQ", "nenvMod", "nenvAtk", "nenvDcy"],
      ["mix", "distAmt", "eqFreq", "eqGain", "level"],
      ["oscVel", "nVel", "modVel"],
    ]);
  });

  it("sets, for every option of a choice, a value that shows as that option", () => {
    for (const def of PARAM_TABLE) {
      if (def.kind !== "choice") continue;
      for (const option of def.options) {
        expect(def.display(option.value, end()), def.key).toBe(option.label);
        expect(def.parseEntry(` ${option.label.toUpperCase()} `, end()), def.key).toBe(option.value);
      }
      expect(def.parseEntry("Square", end()), def.key).toBeNull();
    }
  });
});

describe("display", () => {
  it.each([
    ["mix", 0.1, {}, "Osc 90% · Noise 10%"],
    ["mix", 0.357, {}, "Osc 64% · Noise 36%"],
    ["distAmt", 0.2, {}, "20%"],
    ["eqFreq", 0, {}, "20 Hz"],
    ["eqFreq", 0.5, {}, "632 Hz"],
    ["eqFreq", 0.7, {}, "2.52 kHz"],
    ["eqFreq", 1, {}, "20.00 kHz"],
    ["eqGain", 0.5375, {}, "+3.0 dB"],
    ["eqGain", 0.4995, {}, "+0.0 dB"],
    ["eqGain", 0.25, {}, "-20.0 dB"],
    ["level", 0, {}, "-inf dB"],
    ["level", 0.5, {}, "-21.0 dB"],
    ["level", 1, {}, "+10.0 dB"],
    ["oscWave", 0.25, {}, "Sine"],
    ["oscWave", 0.26, {}, "Triangle"],
    ["oscWave", 0.75, {}, "Saw"],
    ["oscFreq", 0.18, {}, "69 Hz"],
    ["modMode", 0.333, {}, "Decay"],
    ["modMode", 1 / 3, {}, "Sine"],
    ["modMode", 2 / 3, {}, "Noise"],
    ["modAmt", 0.62, DECAY, "+23 st"],
    ["modAmt", 0.62, SINE, "+12 st"],
    ["modAmt", 0.499, DECAY, "+0 st"],
    ["modAmt", 0.25, DECAY, "-48 st"],
    ["modRate", 0, DECAY, "No Sweep"],
    ["modRate", 0.01, DECAY, "294.68 s"],
    ["modRate", 0.65, DECAY, "115 ms"],
    ["modRate", 1, DECAY, "10 ms"],
    ["modRate", 0, SINE, "0 Hz"],
    ["modRate", 0.0007, SINE, "0.00 Hz"],
    ["modRate", 0.5, SINE, "17.8 Hz"],
    ["modRate", 1, SINE, "2.00 kHz"],
    ["modRate", 0.1, NOISE, "0.50 Hz"],
    ["modRate", 0.5, NOISE, "100 Hz"],
    ["oscAtk", 0, {}, "0 ms"],
    ["oscAtk", 0.1, {}, "6.9 ms"],
    ["oscAtk", 0.5, {}, "315 ms"],
    ["oscAtk", 1, {}, "10.00 s"],
    ["oscDcy", 0, {}, "10 ms"],
    ["oscDcy", 0.45, {}, "224 ms"],
    ["oscDcy", 0.7, {}, "1.26 s"],
    ["nfilMod", 0.5, {}, "BP"],
    ["nfilQ", 0.1, {}, "0.32"],
    ["nfilQ", 0.2, {}, "1.00"],
    ["nfilQ", 0.4, {}, "10"],
    ["nfilQ", 1, {}, "10000"],
    ["nenvMod", 0.8, {}, "Mod"],
    ["nenvAtk", 0.5, LIN, "210 ms"],
    ["nenvDcy", 0, LIN, "6.7 ms"],
    ["nenvDcy", 0.3, {}, "79 ms"],
    ["oscVel", 0.5, {}, "100%"],
    ["modVel", 1, {}, "200%"],
  ] as [ParamKey, number, Partial<Params>, string][])("%s at %s (%o) shows %s", (key, x, context, shown) => {
    expect(paramDefinition(key).display(x, end(context))).toBe(shown);
  });
});

describe("typed entry", () => {
  it.each(cases.map(({ def, context, x }) => [def.key, x, context, def] as const))(
    "%s: the exact quantity at %s (%o) reads back",
    (_key, x, context, def) => {
      const text = String(def.quantity(x, end(context)));
      expect(def.parseEntry(text, end(context))).toBeCloseTo(x, 6);
    },
  );

  it("reads every shown text back to a value that shows the same", () => {
    // Left out: 0.0007, whose rate shows as "0.00 Hz" and so reads back as 0 ("0 Hz").
    const shownGrid = GRID.filter((x) => x !== 0.0007);
    for (const def of PARAM_TABLE) {
      for (const context of contextsOf(def.key)) {
        for (const x of shownGrid) {
          const shown = def.display(x, end(context));
          const parsed = def.parseEntry(shown, end(context));
          expect(parsed, `${def.key} "${shown}"`).not.toBeNull();
          expect(def.display(parsed as number, end(context)), `${def.key} "${shown}"`).toBe(shown);
        }
      }
    }
  });

  it.each([
    ["eqFreq", "2k", {}, 2 / 3],
    ["eqFreq", "2 KHZ", {}, 2 / 3],
    ["eqFreq", "2000hz", {}, 2 / 3],
    ["eqFreq", " 2000 ", {}, 2 / 3],
    ["nfilFrq", "10", {}, 0],
    ["oscFreq", "20000", {}, 1],
    ["oscFreq", "25 kHz", {}, 1],
    ["oscDcy", "100 ms", {}, 1 / 3],
    ["oscDcy", "0.1 s", {}, 1 / 3],
    ["oscDcy", ".1sec", {}, 1 / 3],
    ["oscDcy", "1e-1 seconds", {}, 1 / 3],
    ["oscDcy", "5 ms", {}, 0],
    ["oscDcy", "20 s", {}, 1],
    ["nenvDcy", "100 ms", {}, 1 / 3],
    ["nenvDcy", "100 ms", LIN, 0.3920304196852271],
    ["oscAtk", "-3", {}, 0],
    ["eqGain", "+3 dB", {}, 0.5375],
    ["eqGain", "3db", {}, 0.5375],
    ["eqGain", "−50", {}, 0],
    ["level", "-inf", {}, 0],
    ["level", "-INF dB", {}, 0],
    ["level", "0 dB", {}, 0.8365888385843199],
    ["level", "10", {}, 1],
    ["level", "+12 dB", {}, 1],
    ["modRate", "0.00 Hz", SINE, 0],
    ["modAmt", "+24 st", DECAY, 0.625],
    ["modAmt", "24", SINE, 0.75],
    ["modAmt", "-200", SINE, 0],
    ["nfilQ", "1", {}, 0.2],
    ["nfilQ", "0.05", {}, 0],
    ["nfilQ", "20000", {}, 1],
    ["distAmt", "35%", {}, 0.35],
    ["distAmt", "150", {}, 1],
    ["oscVel", "100%", {}, 0.5],
    ["nVel", "250", {}, 1],
    ["modVel", "-5 %", {}, 0],
  ] as [ParamKey, string, Partial<Params>, number][])("%s reads %j (%o) as %s", (key, text, context, x) => {
    expect(paramDefinition(key).parseEntry(text, end(context))).toBeCloseTo(x, 9);
  });

  it.each([
    ["eqFreq", ""],
    ["eqFreq", "abc"],
    ["eqFreq", "2 ms"],
    ["eqFreq", "hz 200"],
    ["eqFreq", "inf"],
    ["oscDcy", "100 hz"],
    ["oscDcy", "3 parsecs"],
    ["oscDcy", "1 m s"],
    ["oscDcy", "--5"],
    ["eqGain", "3 st"],
    ["level", "loud"],
    ["modAmt", "12 semis"],
    ["nfilQ", "0"],
    ["nfilQ", "-2"],
    ["nfilQ", "2 hz"],
    ["distAmt", "20 dB"],
    ["oscVel", "x"],
  ] as [ParamKey, string][])("%s refuses %j", (key, text) => {
    expect(paramDefinition(key).parseEntry(text, end())).toBeNull();
  });
});

describe("Mod Rate in Decay mode, where the shown time falls as the value rises", () => {
  const def = paramDefinition("modRate") as NumberParam;
  const decay = end(DECAY);

  it.each(["no", "No Sweep", "inf", "∞", "Infinity ms"])("reads %j as no sweep (0)", (text) => {
    expect(def.parseEntry(text, decay)).toBe(0);
  });

  it.each([
    ["10 ms", 1],
    ["5 ms", 1],
    ["0", 1],
  ])("reads %j, at or below the shortest sweep, as 1", (text, x) => {
    expect(def.parseEntry(text, decay)).toBe(x);
  });

  it.each([
    ["250 ms", 250],
    ["1.5 s", 1500],
    ["20", 20],
    ["1000 s", 1_000_000],
  ])("finds the value that sweeps in %j", (text, ms) => {
    const x = def.parseEntry(text, decay) as number;
    expect(x).toBeGreaterThan(0);
    expect(x).toBeLessThan(1);
    expect(def.quantity(x, decay) / ms).toBeCloseTo(1, 9);
  });

  it("reads times only in Decay mode and frequencies only in the others", () => {
    expect(def.parseEntry("100 hz", decay)).toBeNull();
    expect(def.parseEntry("100 ms", end(SINE))).toBeNull();
    expect(def.parseEntry("no", end(NOISE))).toBeNull();
    expect(def.parseEntry("1 khz", end(SINE))).toBeCloseTo(def.parseEntry("1000", end(SINE)) as number, 12);
  });
});

describe("Mix entry", () => {
  const mix = paramDefinition("mix");
  it.each([
    ["30", 0.1, 0.3],
    ["30%", 0.1, 0.3],
    ["noise 30", 0.1, 0.3],
    ["osc 70", 0.1, 0.3],
    ["Osc 70% · Noise 10%", 0.1, 0.3],
    ["Osc 90% · Noise 40%", 0.1, 0.4],
    ["osc 60 • noise 45", 0.45, 0.4],
    ["osc 60, noise 45", 0.45, 0.4],
    ["osc 60 / noise 45", 0.45, 0.4],
    ["osc 60 | noise 45", 0.45, 0.4],
    ["osc 60 - noise 45", 0.45, 0.4],
    ["OSC 60 NOISE 45", 0.45, 0.4],
    ["noise 45 osc 60", 0.45, 0.4],
    ["noise 20 osc 60", 0.45, 0.2],
    ["120", 0.1, 1],
    ["osc 110", 0.1, 0],
  ])("reads %j with the noise at %s as %s", (text, current, x) => {
    expect(mix.parseEntry(text, end({ mix: current }))).toBeCloseTo(x, 12);
  });

  it.each(["", "osc", "mix 30", "osc 5 osc 6", "noise 5 noise 6", "osc 60 + noise 40", "30 40"])("refuses %j", (text) => {
    expect(mix.parseEntry(text, end())).toBeNull();
  });
});

describe("loaded parameter records", () => {
  it("clamps numbers, takes the default for non-numbers and missing keys", () => {
    const loaded = clampParams({ mix: 2, level: -1, oscFreq: "0.5", nfilQ: NaN, eqFreq: 0.3, extra: 1 });
    expect(loaded).toEqual({ ...defaultParams(), mix: 1, level: 0, eqFreq: 0.3 });
    expect(Object.keys(loaded)).toHaveLength(PARAM_KEYS.length);
  });

  it.each([null, undefined, 3, "x", []])("gives the defaults for %o", (raw) => {
    expect(clampParams(raw)).toEqual(defaultParams());
  });
});
