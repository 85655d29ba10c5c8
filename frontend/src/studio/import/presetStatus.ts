export const NO_PRESET_DRUMS_MESSAGE = "No drum patches recognised in .mtpreset.";

export interface PresetOutcome {
  /** Drums placed into the kit. */
  readonly loaded: number;
  /** The first sound filled, 0..15. */
  readonly start: number;
  /** Drums parsed that found no sound left to go to. */
  readonly more: number;
  /** Parts of the preset that did not parse. */
  readonly skipped: number;
}

function count(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

/** The status line after loading a preset's drums into the kit. */
export function presetStatus({ loaded, start, more, skipped }: PresetOutcome): string {
  if (loaded === 0) return NO_PRESET_DRUMS_MESSAGE;
  const first = start + 1;
  const into = loaded === 1 ? `into sound ${first}.` : `into sounds ${first} to ${first + loaded - 1}.`;
  const overflow = more > 0 ? ` ${more} more didn't fit.` : "";
  const unreadable = skipped > 0 ? ` Skipped ${count(skipped, "unreadable part", "unreadable parts")}.` : "";
  return `Loaded ${count(loaded, "sound", "sounds")} ${into}${overflow}${unreadable}`;
}
