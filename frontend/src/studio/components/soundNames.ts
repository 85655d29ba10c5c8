import { soundDisplayName } from "../model/soundName";

/** The name sound `index` shows in the kit `names`. */
export function shownName(names: readonly string[], index: number): string {
  return soundDisplayName(index, names[index]);
}

/** "PTN 01" … "PTN 16". */
export function patternTag(number: number): string {
  return `PTN ${String(number).padStart(2, "0")}`;
}
