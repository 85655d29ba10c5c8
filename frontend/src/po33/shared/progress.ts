import { listen } from "../../ipc";
import type { Po33Progress, Po33Stage } from "./types";

// The back end reports a long decode as "po33-progress" events naming the request they belong
// to, which the page passes in the "po33-progress" header. A listener sees only its own
// request's updates, in order, each no further back than the one before.

export const PROGRESS_EVENT = "po33-progress";
export const PROGRESS_HEADER = "po33-progress";

const STAGES: readonly Po33Stage[] = ["reading", "finding", "demodulating", "locking", "parsing", "merging"];

let lastRequest = 0;

/** A request id unique for this page's lifetime, printable ASCII as headers need. */
export function nextProgressId(): string {
  lastRequest += 1;
  return `p${Date.now().toString(36)}-${lastRequest}`;
}

/** The update in `payload` when it belongs to request `id`; null otherwise. */
export function progressFor(id: string, payload: unknown): Po33Progress | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { request, stage, fraction } = payload as Record<string, unknown>;
  if (request !== id || typeof fraction !== "number" || !STAGES.includes(stage as Po33Stage)) return null;
  return { stage: stage as Po33Stage, fraction: Math.min(1, Math.max(0, fraction)) };
}

/**
 * Calls `onProgress` with request `id`'s updates until the returned function is called. A
 * failure to subscribe only costs the progress bar, never the decode.
 */
export async function followProgress(id: string, onProgress: (progress: Po33Progress) => void): Promise<() => void> {
  let best = 0;
  try {
    return await listen(PROGRESS_EVENT, (payload) => {
      const progress = progressFor(id, payload);
      if (!progress || progress.fraction < best) return;
      best = progress.fraction;
      onProgress(progress);
    });
  } catch {
    return () => undefined;
  }
}
