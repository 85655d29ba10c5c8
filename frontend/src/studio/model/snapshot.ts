// The snapshot is the exchange form of a whole Studio state: what the library keeps, what a
// received device state turns into and what the session stores. Loading one trusts nothing in it.
import { clamp, finiteOrNull } from "./numbers";
import { clampParams } from "./params";
import { cleanSoundName } from "./soundName";
import {
  DEFAULT_TEMPO,
  EMPTY_CELL,
  LANE_COUNT,
  MAX_CHAIN,
  MAX_FILL,
  MAX_STACK,
  MAX_SWING,
  MAX_TEMPO,
  MIN_TEMPO,
  PATTERN_COUNT,
  SOUND_COUNT,
  STEP_COUNT,
  laneOf,
  type Lane,
  type Pattern,
  type SnapshotPattern,
  type Sound,
  type StepCell,
  type StudioDocument,
  type StudioSnapshot,
} from "./types";

type Loose = Record<string, unknown>;

function isRecord(value: unknown): value is Loose {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function listOf(value: unknown): readonly unknown[] {
  return Array.isArray(value) ? value : [];
}

const indexes = (count: number) => Array.from({ length: count }, (_, i) => i);

export function emptyPattern(): Pattern {
  return {
    lanes: indexes(LANE_COUNT).map(() => indexes(STEP_COUNT).map(() => EMPTY_CELL)),
    accents: indexes(STEP_COUNT).map(() => false),
  };
}

/** No cell holds a sound and no accent is set (a pattern's own tempo does not count). */
export function isPatternEmpty(pattern: Pattern): boolean {
  return !pattern.accents.some(Boolean) && pattern.lanes.every((lane) => lane.every((cell) => cell.instrument === 0));
}

function isSoundOfLane(value: unknown, lane: number): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= SOUND_COUNT && laneOf(value) === lane;
}

/** The sounds waiting under `playing`: distinct, of the lane, the most recent three, oldest first. */
function cleanStack(raw: unknown, lane: number, playing: number): number[] {
  const valid = listOf(raw).filter((s): s is number => isSoundOfLane(s, lane) && s !== playing);
  const distinct = valid.filter((s, i) => valid.lastIndexOf(s) === i);
  return distinct.slice(-MAX_STACK);
}

function cleanCell(raw: unknown, lane: number): StepCell {
  if (!isRecord(raw) || !isSoundOfLane(raw.instrument, lane)) return EMPTY_CELL;
  const fill = finiteOrNull(raw.fill);
  const morph = finiteOrNull(raw.morph);
  const stack = cleanStack(raw.stack, lane, raw.instrument);
  return {
    instrument: raw.instrument,
    fill: fill === null ? 1 : clamp(Math.round(fill), 1, MAX_FILL),
    morph: morph === null ? null : clamp(morph, 0, 1),
    ...(stack.length > 0 ? { stack } : {}),
  };
}

/** A pattern's own tempo: clamped and rounded, or none when it is not a number. */
function cleanPatternTempo(raw: unknown): number | undefined {
  const tempo = finiteOrNull(raw);
  return tempo === null ? undefined : clamp(Math.round(tempo), MIN_TEMPO, MAX_TEMPO);
}

/** A pattern from loaded data: every cell checked against its lane, 16 accents, a sane tempo. */
export function cleanPattern(raw: unknown): Pattern {
  const source = isRecord(raw) ? raw : {};
  const lanes = listOf(source.lanes);
  const accents = listOf(source.accents);
  const tempo = cleanPatternTempo(source.tempo);
  return {
    lanes: indexes(LANE_COUNT).map((lane): Lane => indexes(STEP_COUNT).map((step) => cleanCell(listOf(lanes[lane])[step], lane))),
    accents: indexes(STEP_COUNT).map((step) => accents[step] === true),
    ...(tempo === undefined ? {} : { tempo }),
  };
}

/**
 * The older pattern form, a 16 × 16 grid (per sound, per step a boolean), as lanes: each lane
 * plays at each step the first of its sounds (in pad order) whose step is on.
 */
export function patternFromGrid(grid: unknown): Pattern {
  const rows = listOf(grid);
  const isOn = (sound: number, step: number) => listOf(rows[sound - 1])[step] === true;
  return {
    ...emptyPattern(),
    lanes: indexes(LANE_COUNT).map((lane) =>
      indexes(STEP_COUNT).map((step) => {
        const sound = indexes(SOUND_COUNT / LANE_COUNT).map((k) => lane + 1 + k * LANE_COUNT).find((s) => isOn(s, step));
        return sound === undefined ? EMPTY_CELL : { instrument: sound, fill: 1, morph: null };
      }),
    ),
  };
}

function snapshotPattern(pattern: Pattern, patternNumber: number): SnapshotPattern {
  const { lanes, accents, tempo } = pattern;
  return { patternNumber, lanes, accents, ...(tempo === undefined ? {} : { tempo }) };
}

/**
 * The snapshot of a document. Patterns go in only when they hold a tempo, an accent or a step,
 * unless `allPatterns` asks for all 16; the chain is stored 0-based and only when not empty.
 */
export function snapshotOf(doc: StudioDocument, allPatterns = false): StudioSnapshot {
  const patterns = doc.patterns
    .map(snapshotPattern)
    .filter((p) => allPatterns || p.tempo !== undefined || !isPatternEmpty(p));
  return {
    version: 1,
    instruments: doc.kit,
    names: doc.voiceNames,
    patterns,
    ...(doc.chain.length > 0 ? { patternChain: doc.chain.map((n) => n - 1) } : {}),
    tempo: doc.baseTempo,
    swing: doc.swing,
  };
}

/** 16 sounds matched by their `instrument` number; a missing one gets default parameters. */
export function loadKit(raw: unknown): Sound[] {
  const entries = listOf(raw).filter(isRecord);
  return indexes(SOUND_COUNT).map((i) => {
    const entry = entries.find((e) => e.instrument === i + 1);
    return { instrument: i + 1, left: clampParams(entry?.left), right: clampParams(entry?.right) };
  });
}

function loadPatterns(raw: unknown): Pattern[] {
  const patterns = indexes(PATTERN_COUNT).map(emptyPattern);
  for (const entry of listOf(raw).filter(isRecord)) {
    const n = entry.patternNumber;
    if (typeof n === "number" && Number.isInteger(n) && n >= 0 && n < PATTERN_COUNT) patterns[n] = cleanPattern(entry);
  }
  return patterns;
}

function loadChain(raw: unknown): number[] {
  const valid = listOf(raw).filter((n): n is number => typeof n === "number" && Number.isInteger(n) && n >= 0 && n < PATTERN_COUNT);
  return valid.slice(0, MAX_CHAIN).map((n) => n + 1);
}

/** 16 names; anything that is not a string is no name. */
export function loadNames(raw: unknown): string[] {
  return indexes(SOUND_COUNT).map((i) => cleanSoundName(listOf(raw)[i]));
}

/**
 * The document a snapshot describes, with every part checked and out-of-range values brought
 * into range or dropped; null only when the value is not an object at all.
 */
export function loadSnapshot(raw: unknown): StudioDocument | null {
  if (!isRecord(raw)) return null;
  const tempo = finiteOrNull(raw.tempo);
  const swing = finiteOrNull(raw.swing);
  return {
    kit: loadKit(raw.instruments),
    voiceNames: loadNames(raw.names),
    patterns: loadPatterns(raw.patterns),
    chain: loadChain(raw.patternChain),
    baseTempo: tempo === null ? DEFAULT_TEMPO : clamp(Math.round(tempo), MIN_TEMPO, MAX_TEMPO),
    swing: swing === null ? 0 : clamp(swing, 0, MAX_SWING),
  };
}
