// Library writes that a full reload should not cut off. Pages register each write here while it
// runs; a reload waits for them, but never longer than its limit.

const pending = new Set<Promise<unknown>>();

/** Tracks `write` until it settles; returns it unchanged. */
export function trackWrite<T>(write: Promise<T>): Promise<T> {
  pending.add(write);
  const done = () => pending.delete(write);
  write.then(done, done);
  return write;
}

/** Resolves when every tracked write has settled, or after `limitMs`, whichever comes first. */
export function waitForPendingWrites(limitMs: number): Promise<void> {
  if (pending.size === 0) return Promise.resolve();
  return Promise.race([
    Promise.allSettled([...pending]).then(() => undefined),
    new Promise<void>((resolve) => setTimeout(resolve, limitMs)),
  ]);
}
