// Tapping a fill or morph cell steps through a short list of useful values.

const FILLS = [1, 2, 3, 4, 6, 8, 12, 15];
const MORPHS: (number | null)[] = [null, 0, 0.25, 0.5, 0.75, 1];

/** The next fill after `fill` (wrapping back to 1). */
export function nextFill(fill: number): number {
  return FILLS.find((value) => value > fill) ?? 1;
}

/** The next step morph after `morph`: follow the Studio, then 0, ¼, ½, ¾, 1, then follow again. */
export function nextMorph(morph: number | null): number | null {
  if (morph === null) return MORPHS[1];
  return MORPHS.slice(1).find((value) => value !== null && value > morph) ?? null;
}

export function morphText(morph: number | null): string {
  return morph === null ? "·" : `${Math.round(morph * 100)}`;
}
