import type { LogLevel, SessionLog } from "./sessionLog";

const LEVELS: readonly LogLevel[] = ["log", "info", "warn", "error"];

/**
 * Routes console.log/info/warn/error into `log` as well as to the original console. A console
 * call made while an entry is being kept (by the log's own code) is not captured again.
 * Returns a function that puts the original console back.
 */
export function captureConsole(log: SessionLog, target: Console = console): () => void {
  const originals = new Map<LogLevel, (...args: unknown[]) => void>();
  let inside = false;
  for (const level of LEVELS) {
    const original = target[level].bind(target) as (...args: unknown[]) => void;
    originals.set(level, original);
    target[level] = (...args: unknown[]) => {
      original(...args);
      if (inside) return;
      inside = true;
      try {
        log.capture(level, args);
      } finally {
        inside = false;
      }
    };
  }
  return () => {
    for (const [level, original] of originals) target[level] = original;
  };
}
