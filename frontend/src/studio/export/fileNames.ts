// The names the Microtonic files are saved under.

const UNSAFE_RUN = /[\\/:*?"<>|\r\n]+/g;

/** `name` with every run of characters file systems refuse made one "_", trimmed; `fallback` when empty. */
export function safeFileName(name: string, fallback: string): string {
  return name.replace(UNSAFE_RUN, "_").trim() || fallback;
}

/** The halves of the kit a preset holds, as its file name says. */
export const PRESET_HALVES = ["1-8", "9-16"] as const;

/**
 * The file names of one set of presets: the kit's two halves, then the B ends' two halves when
 * `withB`. `copy` 2 and up numbers the set, "{kit} ({copy}) 1-8.mtpreset", so it leaves an
 * earlier export alone.
 */
export function presetFileNames(kitName: string, withB: boolean, copy = 1): string[] {
  const base = safeFileName(kitName, "Kit") + (copy > 1 ? ` (${copy})` : "");
  const ends = withB ? ["", " B"] : [""];
  return ends.flatMap((end) => PRESET_HALVES.map((half) => `${base} ${half}${end}.mtpreset`));
}

/** "{sound name}.mtdrum" */
export function drumFileName(soundName: string): string {
  return `${safeFileName(soundName, "Sound")}.mtdrum`;
}
