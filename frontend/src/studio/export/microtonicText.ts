// Microtonic's text files as it writes them itself: tab-indented lines ending in CR LF. A preset
// (.mtpreset) holds eight drums with quoted values and an empty set of patterns; a drum patch
// (.mtdrum) holds one drum with bare values.
import { soundDisplayName } from "../model/soundName";
import type { Params } from "../model/types";
import { drumFields, type DrumValue } from "./drumFields";

export interface PresetDrum {
  /** The sound's number 0..15, for the name of an unnamed sound. */
  readonly index: number;
  readonly name: string;
  readonly end: Params;
}

const PATTERN_LETTERS = "abcdefghijkl";
const EMPTY_STEPS = `"${"-".repeat(16)}"`;

/** The lines as one text: joined with LF, ending in one, then every LF written as CR LF. */
function crlfText(lines: readonly string[]): string {
  return `${lines.join("\n")}\n`.replace(/\n/g, "\r\n");
}

/** Rounded to 4 decimals and written as briefly as possible, always with a decimal point. */
export function fourDecimals(x: number): string {
  const text = String(Number(x.toFixed(4)));
  return text.includes(".") ? text : `${text}.0`;
}

/** Exactly 8 decimals, with "+" in front of a value that is not negative when `signed`. */
export function eightDecimals(x: number, signed = false): string {
  const text = x.toFixed(8);
  return signed && x >= 0 ? `+${text}` : text;
}

/** A drum's name in a preset: quotes and line breaks become spaces; "Sound" when nothing is left. */
export function presetDrumName(index: number, name: string): string {
  return soundDisplayName(index, name.trim()).replace(/["\r\n]/g, " ").trim() || "Sound";
}

function presetValue(value: DrumValue): string {
  if (value.kind === "label") return value.text;
  if (value.kind === "mix") return `${fourDecimals(value.osc)} / ${fourDecimals(value.noise)}`;
  return fourDecimals(value.value) + value.unit;
}

/** The .mtpreset text of eight drums. */
export function presetText(drums: readonly PresetDrum[]): string {
  const lines: string[] = [];
  const at = (depth: number, text: string) => lines.push("\t".repeat(depth) + text);
  at(0, "MicrotonicPresetV3: {");
  at(1, 'Pattern: "a"');
  at(1, 'StepRate: "1/16"');
  at(1, 'Swing: "0.0%"');
  at(1, 'FillRate: "2.0x"');
  at(1, 'MastVol: "0.0 dB"');
  at(1, `Mutes: { ${Array(8).fill('"Off"').join(", ")} }`);
  at(1, "DrumPatches: {");
  drums.forEach((drum, k) => {
    at(2, `"${k + 1}": {`);
    at(3, `Name: "${presetDrumName(drum.index, drum.name)}"`);
    at(3, "Modified: true");
    for (const { field, value } of drumFields(drum.end)) at(3, `${field}: "${presetValue(value)}"`);
    at(2, "}");
  });
  at(1, "}");
  at(1, "Patterns: {");
  for (const letter of PATTERN_LETTERS) {
    at(2, `${letter}: {`);
    at(3, "Length: 16");
    if (letter !== "l") at(3, "Chained: false");
    for (let k = 1; k <= 8; k++) {
      at(3, `"${k}": {`);
      at(4, `Triggers: ${EMPTY_STEPS}`);
      at(4, `Accents:  ${EMPTY_STEPS}`);
      at(4, `Fills:    ${EMPTY_STEPS}`);
      at(3, "}");
    }
    at(2, "}");
  }
  at(1, "}");
  at(0, "}");
  return crlfText(lines);
}

const SIGNED_FIELDS = new Set(["ModAmt", "EQGain"]);
const PRESET_ONLY_FIELDS = new Set(["Output", "Choke"]);

function drumValue(field: string, value: DrumValue): string {
  if (value.kind === "label") return value.text;
  if (value.kind === "mix") return `${eightDecimals(value.osc)} / ${eightDecimals(value.noise)}`;
  return eightDecimals(value.value, SIGNED_FIELDS.has(field)) + value.unit;
}

/** The .mtdrum text of one end. */
export function drumText(end: Params): string {
  const fields = drumFields(end).filter(({ field }) => !PRESET_ONLY_FIELDS.has(field));
  return crlfText(["MicrotonicDrumPatchV3: {", ...fields.map(({ field, value }) => `\t${field}: ${drumValue(field, value)}`), "}"]);
}
