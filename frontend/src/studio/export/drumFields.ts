// A PO-32 sound's end in Microtonic's own terms: the drum fields Microtonic writes, in its order,
// each value turned from the 0..1 parameter into the unit Microtonic shows. The preset and the
// single-drum writers format these the two ways Microtonic files do.
import { MOD_MODE_CHOICES, NOISE_ENVELOPE_CHOICES, NOISE_FILTER_CHOICES, WAVE_CHOICES, type ChoiceSet } from "../model/paramChoices";
import type { Params } from "../model/types";

export type DrumValue =
  | { readonly kind: "label"; readonly text: string }
  | { readonly kind: "number"; readonly value: number; readonly unit: string }
  /** The oscillator and noise shares of the mix, in percent. */
  | { readonly kind: "mix"; readonly osc: number; readonly noise: number };

export interface DrumField {
  readonly field: string;
  readonly value: DrumValue;
}

const label = (text: string): DrumValue => ({ kind: "label", text });
const number = (value: number, unit = ""): DrumValue => ({ kind: "number", value, unit });
const choiceLabel = (set: ChoiceSet, x: number) => set.options[set.band(x)].label;

const hertz = (x: number) => 20 * 1000 ** x;
const attackMs = (x: number) => (x <= 0 ? 0 : x * 10 ** ((12 * x - 7) / 5) * 1000);
const decayMs = (x: number) => 1000 * 10 ** (3 * x - 2);

function modRate(x: number, mode: string): DrumValue {
  if (mode === "Decay") return x === 0 ? label("inf ms") : number(1000 / (100 * x * 10 ** (2.494301 * (x - 1))), " ms");
  if (mode === "Sine") return number(2000 * x * 10 ** (3.5 * (x - 1)), " Hz");
  return number(20000 * x * 10 ** (4 * (x - 1)), " Hz");
}

/** Every drum field of `end`, in the order Microtonic writes them. */
export function drumFields(end: Params): DrumField[] {
  const mode = choiceLabel(MOD_MODE_CHOICES, end.modMode);
  // Microtonic spells the app's "Lin" out, and its linear noise envelope runs 1.5 times longer.
  const envelope = ["Exp", "Linear", "Mod"][NOISE_ENVELOPE_CHOICES.band(end.nenvMod)];
  const envelopeScale = envelope === "Linear" ? 1.5 : 1;
  const osc = (1 - end.mix) * 100;
  const level = Math.max(end.level, 0.005);
  const fields: [string, DrumValue][] = [
    ["OscWave", label(choiceLabel(WAVE_CHOICES, end.oscWave))],
    ["OscFreq", number(hertz(end.oscFreq), " Hz")],
    ["OscAtk", number(attackMs(end.oscAtk), " ms")],
    ["OscDcy", number(decayMs(end.oscDcy), " ms")],
    ["ModMode", label(mode)],
    ["ModRate", modRate(end.modRate, mode)],
    ["ModAmt", number((end.modAmt - 0.5) * 2 * (mode === "Decay" ? 96 : 48), " sm")],
    ["NFilMod", label(choiceLabel(NOISE_FILTER_CHOICES, end.nfilMod))],
    ["NFilFrq", number(hertz(end.nfilFrq), " Hz")],
    ["NFilQ", number(0.1 * 10 ** (5 * end.nfilQ))],
    ["NStereo", label("Off")],
    ["NEnvMod", label(envelope)],
    ["NEnvAtk", number(attackMs(end.nenvAtk) / envelopeScale, " ms")],
    ["NEnvDcy", number(decayMs(end.nenvDcy) / envelopeScale, " ms")],
    ["Mix", { kind: "mix", osc, noise: 100 - osc }],
    ["DistAmt", number(end.distAmt * 100)],
    ["EQFreq", number(hertz(end.eqFreq), " Hz")],
    ["EQGain", number(80 * end.eqGain - 40, " dB")],
    ["Level", number(60 * level - 49 - 1 / level, " dB")],
    ["Pan", number(0)],
    ["Output", label("A")],
    ["Choke", label("Off")],
    ["OscVel", number(200 * end.oscVel, "%")],
    ["NVel", number(200 * end.nVel, "%")],
    ["ModVel", number(200 * end.modVel, "%")],
  ];
  return fields.map(([field, value]) => ({ field, value }));
}
