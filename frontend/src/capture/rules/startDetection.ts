// Deciding when a transfer starts, from level reports alone. Times are milliseconds since the
// recorder started (T0); a report's level is the larger of its two channels.
//
// During the lead-in the controller learns the input's noise floor N, which sets this take's
// threshold θ = max(0.25, N + 0.1): a humming input must rise clearly above its hum to count.
// An input doesn't read true at once: the recorder reports silence until samples flow, and the
// first windows of a humming input may catch only part of a cycle. So every report during the
// first SETTLE_MS of input counts as noise, as the first report alone would on a settled input.
// Reports more than 500 ms apart say nothing about the time between them, so a rise that spans
// such a gap is not trusted to have been held.

export interface LevelPoint {
  /** Milliseconds since T0. */
  readonly t: number;
  /** The larger level of the two channels, 0..1. */
  readonly level: number;
}

/** A level this high during the lead-in is the transfer starting early, at once. */
export const EARLY_START_LEVEL = 0.5;
/** How long a level at or above θ must be held to count as the transfer. */
export const HOLD_MS = 1000;
/** Reports further apart than this break a held level or a quiet period. */
export const REPORT_GAP_MS = 500;
/** How long after the first report with any input all levels below EARLY_START_LEVEL count as noise. */
export const SETTLE_MS = 300;

/** θ for noise floor `noiseFloor`. */
export function thresholdFor(noiseFloor: number): number {
  return Math.max(0.25, noiseFloor + 0.1);
}

export interface LeadInState {
  readonly noiseFloor: number;
  /** When the current run of levels at or above θ began, or null. */
  readonly risingSince: number | null;
  readonly lastT: number | null;
  /** When the first report with any input came, or null. */
  readonly inputSince: number | null;
  /** The start time of a transfer that began during the lead-in, once seen. */
  readonly earlyStart: number | null;
}

export const LEAD_IN_START: LeadInState = { noiseFloor: 0, risingSince: null, lastT: null, inputSince: null, earlyStart: null };

/** Reads one lead-in report: raises the noise floor on quiet (or while settling), or finds an early start. */
export function leadInStep(state: LeadInState, point: LevelPoint): LeadInState {
  if (state.earlyStart !== null) return state;
  const rising = state.lastT !== null && point.t - state.lastT > REPORT_GAP_MS ? null : state.risingSince;
  const inputSince = state.inputSince ?? (point.level > 0 ? point.t : null);
  const settling = inputSince === null || point.t - inputSince < SETTLE_MS;
  const base = { ...state, lastT: point.t, inputSince };
  if (point.level >= EARLY_START_LEVEL) return { ...base, risingSince: rising, earlyStart: rising ?? point.t };
  if (settling || point.level < thresholdFor(state.noiseFloor)) {
    return { ...base, noiseFloor: Math.max(state.noiseFloor, point.level), risingSince: null };
  }
  const since = rising ?? point.t;
  return { ...base, risingSince: since, earlyStart: point.t - since >= HOLD_MS ? since : null };
}

export interface ArmedState {
  readonly risingSince: number | null;
  readonly lastT: number | null;
  /** The start time once a level at or above θ was held for a second. */
  readonly start: number | null;
}

export const ARMED_START: ArmedState = { risingSince: null, lastT: null, start: null };

/** Reads one report while armed, against the threshold learnt in the lead-in. */
export function armedStep(state: ArmedState, point: LevelPoint, threshold: number): ArmedState {
  if (state.start !== null) return state;
  const gap = state.lastT !== null && point.t - state.lastT > REPORT_GAP_MS;
  if (point.level < threshold) return { risingSince: null, lastT: point.t, start: null };
  const since = gap || state.risingSince === null ? point.t : state.risingSince;
  return { risingSince: since, lastT: point.t, start: point.t - since >= HOLD_MS ? since : null };
}
