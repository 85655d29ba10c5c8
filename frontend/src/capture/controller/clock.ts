// The controller's sense of time, injectable so tests can drive a take with a fake clock.

export interface CaptureClock {
  /** Milliseconds on a steady clock. */
  now(): number;
  /** Calls `tick` every `ms` until the returned function is called. */
  every(ms: number, tick: () => void): () => void;
}

export const systemClock: CaptureClock = {
  now: () => performance.now(),
  every(ms, tick) {
    const id = setInterval(tick, ms);
    return () => clearInterval(id);
  },
};
