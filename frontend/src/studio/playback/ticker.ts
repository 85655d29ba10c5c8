import type { TickerCommand } from "./schedulerTicker.worker";

/** Calls a function every few milliseconds until stopped. */
export interface Ticker {
  start(onTick: () => void): void;
  stop(): void;
}

export const TICK_MS = 25;

/**
 * Ticks from a dedicated worker, so that a hidden window keeps its timing. Where no worker can
 * be made the page's own timer stands in.
 */
export function workerTicker(intervalMs = TICK_MS): Ticker {
  let worker: Worker | null = null;
  let fallback: ReturnType<typeof setInterval> | null = null;
  let onTick: (() => void) | null = null;
  const send = (command: TickerCommand) => worker?.postMessage(command);

  const tickOnPage = (reason: unknown) => {
    console.warn("Scheduler worker unavailable, ticking on the page:", reason);
    worker?.terminate();
    worker = null;
    if (onTick) fallback ??= setInterval(() => onTick?.(), intervalMs);
  };

  return {
    start(callback) {
      onTick = callback;
      if (!worker && fallback === null) {
        try {
          worker = new Worker(new URL("./schedulerTicker.worker.ts", import.meta.url), { type: "module" });
          worker.onmessage = () => onTick?.();
          worker.onerror = (event) => tickOnPage(event.message);
        } catch (error) {
          tickOnPage(error);
        }
      }
      if (worker) send({ run: true, intervalMs });
      else fallback ??= setInterval(() => onTick?.(), intervalMs);
    },
    stop() {
      onTick = null;
      send({ run: false });
      if (fallback !== null) clearInterval(fallback);
      fallback = null;
    },
  };
}
