// The choice parameters: each option's band of the 0..1 range and the value choosing it sets.
import type { Params } from "./types";

export interface ChoiceOption {
  readonly label: string;
  /** The value the option sets; it lies inside the option's own band. */
  readonly value: number;
}

export interface ChoiceSet {
  readonly options: readonly ChoiceOption[];
  /** Index of the option whose band holds x. */
  band(x: number): number;
}

/** Three options split at 0.25 and 0.75: the first up to 0.25, the last from 0.75. */
function quarterBands(labels: readonly [string, string, string]): ChoiceSet {
  return {
    options: labels.map((label, i) => ({ label, value: i / 2 })),
    band: (x) => (x <= 0.25 ? 0 : x < 0.75 ? 1 : 2),
  };
}

export const WAVE_CHOICES = quarterBands(["Sine", "Triangle", "Saw"]);
export const NOISE_FILTER_CHOICES = quarterBands(["LP", "BP", "HP"]);
export const NOISE_ENVELOPE_CHOICES = quarterBands(["Exp", "Lin", "Mod"]);

/** Pitch modulation modes split in thirds. */
export const MOD_MODE_CHOICES: ChoiceSet = {
  options: [
    { label: "Decay", value: 0 },
    { label: "Sine", value: 0.5 },
    { label: "Noise", value: 1 },
  ],
  band: (x) => (x < 1 / 3 ? 0 : x < 2 / 3 ? 1 : 2),
};

export type ModMode = "Decay" | "Sine" | "Noise";

/** The pitch modulation mode an end is set to. */
export function modModeOf(end: Params): ModMode {
  return MOD_MODE_CHOICES.options[MOD_MODE_CHOICES.band(end.modMode)].label as ModMode;
}

/** Whether the noise envelope of an end is "Lin", whose attack and decay show 1.5 times shorter. */
export function isLinearNoiseEnvelope(end: Params): boolean {
  return NOISE_ENVELOPE_CHOICES.band(end.nenvMod) === 1;
}
