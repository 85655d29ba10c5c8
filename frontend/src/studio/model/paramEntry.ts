// Reading what the user types into a parameter field: a leading number and an optional unit.

/** A decimal number as typed: sign, digits with an optional point, optional exponent. */
export const NUMBER_PATTERN = String.raw`[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:e[+-]?\d+)?`;

const FINITE_ENTRY = new RegExp(`^(${NUMBER_PATTERN})\\s*(.*)$`, "i");
const ENDLESS_ENTRY = /^([+-]?)(?:inf(?:inity)?|∞)\s*(.*)$/i;

export type UnitScales = ReadonlyMap<string, number>;

export const TIME_UNITS: UnitScales = new Map([
  ["", 1], ["ms", 1], ["s", 1000], ["sec", 1000], ["secs", 1000], ["seconds", 1000],
]);
export const FREQUENCY_UNITS: UnitScales = new Map([["", 1], ["hz", 1], ["k", 1000], ["khz", 1000]]);
export const DECIBEL_UNITS: UnitScales = new Map([["", 1], ["db", 1]]);
export const PERCENT_UNITS: UnitScales = new Map([["", 1], ["%", 1]]);
export const SEMITONE_UNITS: UnitScales = new Map([["", 1], ["st", 1]]);
export const NO_UNITS: UnitScales = new Map([["", 1]]);

interface Entry {
  readonly amount: number;
  readonly unit: string;
}

function readEntry(text: string, endless: boolean): Entry | null {
  // Accept the typographic minus sign that pasted values often carry.
  const trimmed = text.trim().replace(/\u2212/g, "-");
  const finite = FINITE_ENTRY.exec(trimmed);
  if (finite) return { amount: Number(finite[1]), unit: finite[2].trim().toLowerCase() };
  const infinite = endless ? ENDLESS_ENTRY.exec(trimmed) : null;
  if (infinite) return { amount: infinite[1] === "-" ? -Infinity : Infinity, unit: infinite[2].trim().toLowerCase() };
  return null;
}

/**
 * The typed amount in the base unit of `units` (the unit whose scale is 1), or null when the text
 * does not start with a number or its unit is not one of `units`. With `endless`, "inf",
 * "infinity" and "∞" (optionally signed) read as an infinite amount.
 */
export function readAmount(text: string, units: UnitScales, endless = false): number | null {
  const entry = readEntry(text, endless);
  const scale = entry ? units.get(entry.unit) : undefined;
  return entry && scale !== undefined ? entry.amount * scale : null;
}
