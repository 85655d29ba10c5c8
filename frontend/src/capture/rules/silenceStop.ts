// Ending a take by itself once the transfer is over: after the sound was heard, five seconds
// below this take's own threshold θ stop it. Quiet is measured against θ rather than a fixed
// level so that an input humming above −45 dBFS still goes quiet when the device stops.

import { EARLY_START_LEVEL, REPORT_GAP_MS, type LevelPoint } from "./startDetection";

/** Quiet this long after the sound was heard ends the take. */
export const SILENCE_STOP_MS = 5000;

export interface SilenceState {
  readonly heard: boolean;
  readonly quietSince: number | null;
  readonly lastT: number | null;
  /** True once the quiet lasted SILENCE_STOP_MS. */
  readonly stop: boolean;
}

/** The detector at the transfer's start; `heard` is true when sound detection started the take. */
export function silenceStart(heard: boolean): SilenceState {
  return { heard, quietSince: null, lastT: null, stop: false };
}

/** Reads one report of a running take. */
export function silenceStep(state: SilenceState, point: LevelPoint, threshold: number): SilenceState {
  if (state.stop) return state;
  const gap = state.lastT !== null && point.t - state.lastT > REPORT_GAP_MS;
  const heard = state.heard || point.level >= EARLY_START_LEVEL;
  if (!heard || point.level >= threshold) return { heard, quietSince: null, lastT: point.t, stop: false };
  const since = gap || state.quietSince === null ? point.t : state.quietSince;
  return { heard, quietSince: since, lastT: point.t, stop: point.t - since >= SILENCE_STOP_MS };
}
