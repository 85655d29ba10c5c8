// The sound editor's parameter table: for every voice parameter its group, label, default, how
// its value is shown and how a typed entry turns back into a value.
import { invertCurve } from "./invertCurve";
import { formatMix, readNoiseShare } from "./mixText";
import {
  type ChoiceOption,
  type ChoiceSet,
  MOD_MODE_CHOICES,
  NOISE_ENVELOPE_CHOICES,
  NOISE_FILTER_CHOICES,
  WAVE_CHOICES,
  isLinearNoiseEnvelope,
  modModeOf,
} from "./paramChoices";
import {
  DECIBEL_UNITS,
  FREQUENCY_UNITS,
  NO_UNITS,
  PERCENT_UNITS,
  SEMITONE_UNITS,
  TIME_UNITS,
  readAmount,
} from "./paramEntry";
import { formatMilliseconds, formatPercent, formatRateHertz, formatSigned, formatWholeHertz } from "./paramFormat";
import { clamp } from "./numbers";
import type { ParamKey, Params } from "./types";

export type ParamGroup = "Oscillator" | "Noise" | "Mixing" | "Velocity";

/** The groups in the order the editor shows them, with their tab names. */
export const PARAM_GROUPS: readonly { readonly group: ParamGroup; readonly tab: string }[] = [
  { group: "Oscillator", tab: "Osc" },
  { group: "Noise", tab: "Noise" },
  { group: "Mixing", tab: "Mix" },
  { group: "Velocity", tab: "Velocity" },
];

interface ParamHead {
  readonly key: ParamKey;
  readonly group: ParamGroup;
  readonly label: string;
  readonly default: number;
}

interface ParamBehaviour {
  /** The value x (0..1) as shown; `end` is the record x belongs to, for mode-dependent displays. */
  display(x: number, end: Params): string;
  /** The value a typed entry asks for (0..1), or null when the entry is refused. */
  parseEntry(text: string, end: Params): number | null;
}

export interface ChoiceParam extends ParamHead, ParamBehaviour {
  readonly kind: "choice";
  readonly options: readonly ChoiceOption[];
}

export interface NumberParam extends ParamHead, ParamBehaviour {
  readonly kind: "number";
  /** The shown quantity before rounding, in the unit a bare typed number is read in. */
  quantity(x: number, end: Params): number;
}

export type ParamDefinition = ChoiceParam | NumberParam;

function choice(head: ParamHead, set: ChoiceSet): ChoiceParam {
  return {
    ...head,
    kind: "choice",
    options: set.options,
    display: (x) => set.options[set.band(x)].label,
    parseEntry: (text) => set.options.find((o) => o.label.toLowerCase() === text.trim().toLowerCase())?.value ?? null,
  };
}

interface Curve {
  quantity(x: number, end: Params): number;
  format(quantity: number, x: number, end: Params): string;
  read(text: string, end: Params): number | null;
  /** The closed-form inverse of a straight-line quantity; curves without one are bisected. */
  linearInverse?: (quantity: number, end: Params) => number;
}

function numeric(head: ParamHead, curve: Curve): NumberParam {
  return {
    ...head,
    kind: "number",
    quantity: curve.quantity,
    display: (x, end) => curve.format(curve.quantity(x, end), x, end),
    parseEntry: (text, end) => {
      const target = curve.read(text, end);
      if (target === null) return null;
      if (curve.linearInverse) return clamp(curve.linearInverse(target, end), 0, 1);
      return invertCurve((x) => curve.quantity(x, end), target);
    },
  };
}

const frequency: Curve = {
  quantity: (x) => 20 * 1000 ** x,
  format: formatWholeHertz,
  read: (text) => readAmount(text, FREQUENCY_UNITS),
};

function percentOf(full: number): Curve {
  return {
    quantity: (x) => full * x,
    format: formatPercent,
    read: (text) => readAmount(text, PERCENT_UNITS),
    linearInverse: (percent) => percent / full,
  };
}

const attackMs = (x: number) => x * 10 ** ((12 * x - 7) / 5) * 1000;
const decayMs = (x: number) => 1000 * 10 ** (3 * x - 2);

function time(ms: (x: number) => number): Curve {
  return { quantity: ms, format: formatMilliseconds, read: (text) => readAmount(text, TIME_UNITS) };
}

/** The noise envelope's times, shown divided by 1.5 while the envelope is "Lin". */
function noiseEnvelopeTime(ms: (x: number) => number): Curve {
  return { ...time(ms), quantity: (x, end) => ms(x) / (isLinearNoiseEnvelope(end) ? 1.5 : 1) };
}

/** The range of Mod Amount each way, in semitones. */
const modRange = (end: Params) => (modModeOf(end) === "Decay" ? 96 : 48);

const NO_SWEEP = /^no(?:\s+sweep)?$/i;

/** Mod Rate is a sweep time in Decay mode (endless at 0: "No Sweep") and a frequency otherwise. */
const modRate: Curve = {
  quantity: (x, end) => {
    switch (modModeOf(end)) {
      case "Decay":
        return 1000 / (100 * x * 10 ** (2.494301 * (x - 1)));
      case "Sine":
        return 2000 * x * 10 ** (3.5 * (x - 1));
      case "Noise":
        return 20000 * x * 10 ** (4 * (x - 1));
    }
  },
  format: (quantity, _x, end) => {
    if (modModeOf(end) !== "Decay") return formatRateHertz(quantity);
    return quantity === Infinity ? "No Sweep" : formatMilliseconds(quantity);
  },
  read: (text, end) => {
    if (modModeOf(end) !== "Decay") return readAmount(text, FREQUENCY_UNITS);
    return NO_SWEEP.test(text.trim()) ? Infinity : readAmount(text, TIME_UNITS, true);
  },
};

const level: Curve = {
  quantity: (x) => 60 * x - 49 - 1 / x,
  format: (dB) => (dB === -Infinity ? "-inf dB" : formatSigned(dB, 1, "dB")),
  read: (text) => readAmount(text, DECIBEL_UNITS, true),
};

/** Every parameter in the editor's order. */
export const PARAM_TABLE: readonly ParamDefinition[] = [
  numeric({ key: "mix", group: "Mixing", label: "Mix", default: 0.1 }, {
    quantity: (x) => 100 * x,
    format: formatMix,
    read: (text, end) => readNoiseShare(text, Math.round(100 * end.mix)),
    linearInverse: (noise) => noise / 100,
  }),
  numeric({ key: "distAmt", group: "Mixing", label: "Distortion", default: 0.1 }, percentOf(100)),
  numeric({ key: "eqFreq", group: "Mixing", label: "EQ Freq", default: 0.5 }, frequency),
  numeric({ key: "eqGain", group: "Mixing", label: "EQ Gain", default: 0.5 }, {
    quantity: (x) => 80 * x - 40,
    format: (dB) => formatSigned(dB, 1, "dB"),
    read: (text) => readAmount(text, DECIBEL_UNITS),
    linearInverse: (dB) => (dB + 40) / 80,
  }),
  numeric({ key: "level", group: "Mixing", label: "Level", default: 0.8 }, level),
  choice({ key: "oscWave", group: "Oscillator", label: "Wave", default: 0 }, WAVE_CHOICES),
  numeric({ key: "oscFreq", group: "Oscillator", label: "Freq", default: 0.18 }, frequency),
  choice({ key: "modMode", group: "Oscillator", label: "Pitch Mod", default: 0 }, MOD_MODE_CHOICES),
  numeric({ key: "modAmt", group: "Oscillator", label: "Mod Amount", default: 0.62 }, {
    quantity: (x, end) => (x - 0.5) * 2 * modRange(end),
    format: (semitones) => formatSigned(semitones, 0, "st"),
    read: (text) => readAmount(text, SEMITONE_UNITS),
    linearInverse: (semitones, end) => semitones / (2 * modRange(end)) + 0.5,
  }),
  numeric({ key: "modRate", group: "Oscillator", label: "Mod Rate", default: 0.65 }, modRate),
  numeric({ key: "oscAtk", group: "Oscillator", label: "Attack", default: 0 }, time(attackMs)),
  numeric({ key: "oscDcy", group: "Oscillator", label: "Decay", default: 0.45 }, time(decayMs)),
  choice({ key: "nfilMod", group: "Noise", label: "Filter", default: 0 }, NOISE_FILTER_CHOICES),
  numeric({ key: "nfilFrq", group: "Noise", label: "Cutoff", default: 0.5 }, frequency),
  numeric({ key: "nfilQ", group: "Noise", label: "Reso", default: 0.2 }, {
    quantity: (x) => 0.1 * 10 ** (5 * x),
    format: (q, x) => (x < 0.4 ? q.toFixed(2) : String(Math.round(q))),
    read: (text) => {
      const q = readAmount(text, NO_UNITS);
      return q !== null && q > 0 ? q : null;
    },
  }),
  choice({ key: "nenvMod", group: "Noise", label: "Env", default: 0 }, NOISE_ENVELOPE_CHOICES),
  numeric({ key: "nenvAtk", group: "Noise", label: "Attack", default: 0 }, noiseEnvelopeTime(attackMs)),
  numeric({ key: "nenvDcy", group: "Noise", label: "Decay", default: 0.3 }, noiseEnvelopeTime(decayMs)),
  numeric({ key: "oscVel", group: "Velocity", label: "Osc Vel", default: 0.5 }, percentOf(200)),
  numeric({ key: "nVel", group: "Velocity", label: "Noise Vel", default: 0.5 }, percentOf(200)),
  numeric({ key: "modVel", group: "Velocity", label: "Mod Vel", default: 0.5 }, percentOf(200)),
];

const DEFINITION_BY_KEY = new Map(PARAM_TABLE.map((def) => [def.key, def]));

/** The table entry of one parameter. */
export function paramDefinition(key: ParamKey): ParamDefinition {
  return DEFINITION_BY_KEY.get(key) as ParamDefinition;
}

/** The group a parameter belongs to. */
export function paramGroup(key: ParamKey): ParamGroup {
  return paramDefinition(key).group;
}

/** The parameters of one group, in the editor's order. */
export function paramsInGroup(group: ParamGroup): readonly ParamDefinition[] {
  return PARAM_TABLE.filter((def) => def.group === group);
}

/** A record holding every parameter's default. */
export function defaultParams(): Params {
  return Object.fromEntries(PARAM_TABLE.map((def) => [def.key, def.default])) as Params;
}

/**
 * A parameter record from loaded data: each value clamped to 0..1, anything that is not a number
 * (or is NaN) and every missing key taking the default.
 */
export function clampParams(raw: unknown): Params {
  const source = typeof raw === "object" && raw !== null ? (raw as Record<string, unknown>) : {};
  return Object.fromEntries(
    PARAM_TABLE.map((def) => {
      const value = source[def.key];
      return [def.key, typeof value === "number" && !Number.isNaN(value) ? clamp(value, 0, 1) : def.default];
    }),
  ) as Params;
}
