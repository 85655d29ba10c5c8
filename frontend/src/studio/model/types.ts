// The Studio's data: a kit of 16 sounds (each a pair of voice parameter records the device morphs
// between), their names, 16 patterns and the chain. Every record here is treated as immutable:
// an edit builds new objects along the path it changes and shares the rest, so an undo point is
// simply the previous object.

/** The voice parameter keys, in the order the back end and the device's transfer use. */
export const PARAM_KEYS = [
  "oscWave", "oscFreq", "oscAtk", "oscDcy", "modMode", "modRate", "modAmt", "nfilMod", "nfilFrq", "nfilQ",
  "nenvMod", "nenvAtk", "nenvDcy", "mix", "distAmt", "eqFreq", "eqGain", "level", "oscVel", "nVel", "modVel",
] as const;

export type ParamKey = (typeof PARAM_KEYS)[number];

/** One end of a sound: every parameter normalised to 0..1. */
export type Params = Readonly<Record<ParamKey, number>>;

export const SOUND_COUNT = 16;
export const PATTERN_COUNT = 16;
export const STEP_COUNT = 16;
export const LANE_COUNT = 4;
export const MAX_CHAIN = 16;
export const MAX_STACK = 3;
export const MAX_NAME_LENGTH = 16;
export const MIN_TEMPO = 60;
export const MAX_TEMPO = 240;
export const DEFAULT_TEMPO = 120;
export const MAX_SWING = 12;
export const MAX_FILL = 15;

/** A pad's sound: end A (`left`) and end B (`right`). `instrument` is the pad number 1..16. */
export interface Sound {
  readonly instrument: number;
  readonly left: Params;
  readonly right: Params;
}

/**
 * One step of one lane. `instrument` 0 is an empty step; otherwise the sound that plays, with
 * `fill` evenly spaced hits (1..15) and an optional locked morph (null follows the Studio).
 * `stack` holds up to three further sounds of the lane waiting under the playing one, oldest first.
 */
export interface StepCell {
  readonly instrument: number;
  readonly fill: number;
  readonly morph: number | null;
  readonly stack?: readonly number[];
}

export type Lane = readonly StepCell[];

/** Four lanes of 16 steps; sound n always lives in lane (n − 1) mod 4. */
export interface Pattern {
  readonly lanes: readonly Lane[];
  readonly accents: readonly boolean[];
  readonly tempo?: number;
}

/** The undoable part of the Studio: what a snapshot holds. Patterns are indexed 0..15; the
 * chain holds pattern numbers 1..16. */
export interface StudioDocument {
  readonly kit: readonly Sound[];
  readonly voiceNames: readonly string[];
  readonly patterns: readonly Pattern[];
  readonly chain: readonly number[];
  readonly baseTempo: number;
  readonly swing: number;
}

/** What the user is looking at and how previews sound; never part of an undo step. */
export interface StudioView {
  /** 1..16 */
  readonly patternNumber: number;
  /** 0..15 */
  readonly selected: number;
  readonly morph: number;
  readonly velocity: number;
  readonly muted: readonly boolean[];
  readonly soloed: readonly boolean[];
}

export interface StudioState {
  readonly doc: StudioDocument;
  readonly view: StudioView;
}

/** A pattern as a snapshot carries it: numbered 0..15. */
export interface SnapshotPattern extends Pattern {
  readonly patternNumber: number;
}

/** The exchange form of a whole Studio state (library item "snapshot", received device state). */
export interface StudioSnapshot {
  readonly version: 1;
  readonly instruments: readonly Sound[];
  readonly names: readonly string[];
  readonly patterns: readonly SnapshotPattern[];
  /** Pattern numbers 0..15; present only when the chain is not empty. */
  readonly patternChain?: readonly number[];
  readonly tempo: number;
  readonly swing: number;
}

export const EMPTY_CELL: StepCell = Object.freeze({ instrument: 0, fill: 1, morph: null });

/** The lane (0..3) that sound `instrument` (1..16) lives in. */
export function laneOf(instrument: number): number {
  return (instrument - 1) % LANE_COUNT;
}
