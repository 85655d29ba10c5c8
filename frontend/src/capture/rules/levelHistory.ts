// The level history drawn under a running take: the budget cut into 56 equal slices, each
// showing the highest level reported in it. A take that outruns its budget keeps raising the
// last slice.

export const HISTORY_SLICES = 56;

export function emptyHistory(): number[] {
  return new Array<number>(HISTORY_SLICES).fill(0);
}

/** The slice a report `msSinceStart` into the take falls in. */
export function historySlice(msSinceStart: number, budgetS: number): number {
  const slice = Math.floor((Math.max(0, msSinceStart) / (budgetS * 1000)) * HISTORY_SLICES);
  return Math.min(HISTORY_SLICES - 1, slice);
}

/** Raises slice of `msSinceStart` to `level` in place when higher; says whether it changed. */
export function recordInHistory(history: number[], msSinceStart: number, budgetS: number, level: number): boolean {
  const slice = historySlice(msSinceStart, budgetS);
  if (level <= history[slice]) return false;
  history[slice] = level;
  return true;
}
