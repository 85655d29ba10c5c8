/** The name a sound shows: its own, or "Sound 01" … "Sound 16" when it has none. */
export function shownName(names: readonly string[], index: number): string {
  return names[index] || `Sound ${String(index + 1).padStart(2, "0")}`;
}

/** "PTN 01" … "PTN 16". */
export function patternTag(number: number): string {
  return `PTN ${String(number).padStart(2, "0")}`;
}
