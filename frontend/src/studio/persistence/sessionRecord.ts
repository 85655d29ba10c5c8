import { factoryView } from "../model/factory";
import { loadSnapshot, snapshotOf } from "../model/snapshot";
import { SOUND_COUNT, type StudioSnapshot, type StudioState, type StudioView } from "../model/types";

// The Studio session as it is kept in the "session" store: the whole document as a snapshot
// (all 16 patterns) plus what the user was looking at.

export const SESSION_KEY = "studio";
export const UNREADABLE_PREFIX = "studio-unreadable-";

export interface SessionRecord {
  readonly version: 1;
  readonly savedAt: number;
  readonly snapshot: StudioSnapshot;
  readonly patternNumber: number;
  readonly selected: number;
  readonly muted: readonly boolean[];
  readonly soloed: readonly boolean[];
  readonly morph: number;
  readonly velocity: number;
  /** Present while the House Kit has not yet been added to the library. */
  readonly houseKitSeed?: "pending";
}

export function sessionRecordOf(state: StudioState, houseKitPending: boolean, now: number): SessionRecord {
  const { patternNumber, selected, muted, soloed, morph, velocity } = state.view;
  const record: SessionRecord = { version: 1, savedAt: now, snapshot: snapshotOf(state.doc, true), patternNumber, selected, muted, soloed, morph, velocity };
  return houseKitPending ? { ...record, houseKitSeed: "pending" } : record;
}

export type SessionReading =
  | { readonly kind: "empty" }
  | { readonly kind: "unusable" }
  | { readonly kind: "usable"; readonly state: StudioState; readonly houseKitPending: boolean };

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

function inRange(value: unknown, low: number, high: number, integer: boolean): value is number {
  return typeof value === "number" && Number.isFinite(value) && value >= low && value <= high && (!integer || Number.isInteger(value));
}

function marks(value: unknown, fallback: readonly boolean[]): readonly boolean[] {
  return Array.isArray(value) && value.length === SOUND_COUNT && value.every((v) => typeof v === "boolean") ? value : fallback;
}

/** The view fields of a record; any field out of range takes its default. */
function viewOf(record: Record<string, unknown>): StudioView {
  const defaults = factoryView();
  return {
    patternNumber: inRange(record.patternNumber, 1, 16, true) ? record.patternNumber : defaults.patternNumber,
    selected: inRange(record.selected, 0, 15, true) ? record.selected : defaults.selected,
    morph: inRange(record.morph, 0, 1, false) ? record.morph : defaults.morph,
    velocity: inRange(record.velocity, 1, 127, true) ? record.velocity : defaults.velocity,
    muted: marks(record.muted, defaults.muted),
    soloed: marks(record.soloed, defaults.soloed),
  };
}

/**
 * Reads what the session store held. A record whose version is not 1 or that lacks the
 * snapshot's instruments or patterns is unusable (it is kept aside, never loaded or overwritten).
 */
export function readSessionRecord(value: unknown): SessionReading {
  if (value === undefined || value === null) return { kind: "empty" };
  if (!isObject(value) || value.version !== 1 || !isObject(value.snapshot)) return { kind: "unusable" };
  if (!Array.isArray(value.snapshot.instruments) || !Array.isArray(value.snapshot.patterns)) return { kind: "unusable" };
  const doc = loadSnapshot(value.snapshot);
  if (!doc) return { kind: "unusable" };
  return { kind: "usable", state: { doc, view: viewOf(value) }, houseKitPending: value.houseKitSeed === "pending" };
}
