// The moment the splash went away, shared by the frame (which marks it) and the pages that say
// how soon after it they were usable. The page frame is built behind the splash, so a page may be
// ready before this moment or after it.

const MARK = "splash-closed";
const waiters: ((closedAt: number) => void)[] = [];

/** Marks the splash's end (at once in automated runs, which skip it) and wakes the waiters. */
export function markSplashClosed(): void {
  if (splashClosedAt() !== undefined) return;
  performance.mark(MARK);
  const closedAt = splashClosedAt() ?? performance.now();
  waiters.splice(0).forEach((wake) => wake(closedAt));
}

/** When the splash closed, on the page's clock, or undefined while it still shows. */
export function splashClosedAt(): number | undefined {
  return performance.getEntriesByName(MARK)[0]?.startTime;
}

/** Resolves with the splash's end, at once when it has already gone. */
export function whenSplashClosed(): Promise<number> {
  const closedAt = splashClosedAt();
  if (closedAt !== undefined) return Promise.resolve(closedAt);
  return new Promise((resolve) => waiters.push(resolve));
}
