// Parsing rules of the stored preferences. Each takes the stored text (null when missing) and
// never throws: anything unreadable gives the default.

export const FONT_SCALES = [1, 1.25, 1.5] as const;

/** A number within 0.85..1.5; anything else (missing, not a number, out of range) is 1. */
export function parseFontScale(text: string | null): number {
  if (text === null || text.trim() === "") return 1;
  const value = Number(text);
  return Number.isFinite(value) && value >= 0.85 && value <= 1.5 ? value : 1;
}

/** "true" alone is true. */
export function parseFlag(text: string | null): boolean {
  return text === "true";
}

/** On unless the text is exactly "false" (used by the automatic update check). */
export function parseOnUnlessFalse(text: string | null): boolean {
  return text !== "false";
}

/** The sidebar is expanded unless "collapsed" is stored. */
export function parseSidebarExpanded(text: string | null): boolean {
  return text !== "collapsed";
}

/** Parses JSON text, giving null for missing or malformed text. */
export function parseJsonText(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/** A JSON list of page paths; anything that isn't a list of strings gives null. */
export function parsePathList(text: string | null): string[] | null {
  const value = parseJsonText(text);
  return Array.isArray(value) && value.every((item) => typeof item === "string") ? value : null;
}
