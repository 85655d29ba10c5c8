import type { DecodedTransfer } from "../../studio/actions/received";

// What the back end answers when it reads a PO-32 recording: one take read on its own, or several
// takes of the same backup merged into one.

/** How the recovery decoder got through a damaged recording; null when it read cleanly. */
export interface RecoveryCounters {
  readonly skippedEvents: number;
  readonly repairedBits: number;
  readonly redemodulated: number;
}

/** One recording read on its own, as the Studio loads it, with how the reading went. */
export interface DecodedRecording extends DecodedTransfer {
  /** Whether the transfer reached its end. */
  readonly done: boolean;
  readonly recovery: RecoveryCounters | null;
}

/** A part of a backup the takes are compared by. */
export type PartKey =
  | { readonly kind: "patch"; readonly instrument: number; readonly side: number }
  | { readonly kind: "pattern"; readonly number: number }
  | { readonly kind: "state" };

/** A stretch of the backup that no take received intact, between two parts (null: the start or the end). */
export interface MissingSpan {
  readonly after: PartKey | null;
  readonly before: PartKey | null;
}

export interface TakeGap {
  readonly startSeconds: number;
  /** Null when the take lost the rest of the recording from `startSeconds` on. */
  readonly endSeconds: number | null;
}

export interface TakeReport {
  readonly gaps: readonly TakeGap[];
  readonly reachedEnd: boolean;
}

export interface TakesRefusal {
  readonly reason: string;
  readonly key: PartKey | null;
}

/** Several takes of one backup, merged. */
export interface TakesDecode {
  readonly outcome: "complete" | "incomplete" | "noTransfer" | "refused";
  readonly decode: DecodedRecording | null;
  readonly missing: readonly MissingSpan[];
  readonly refusal: TakesRefusal | null;
  readonly noTransferTake: number | null;
  /** One report per take examined (up to the take with no transfer in it). */
  readonly takes: readonly TakeReport[];
}

/** Whether a reading holds anything: a sound end, a pattern or the device state. */
export function holdsData(result: DecodedTransfer): boolean {
  return result.patches.length > 0 || result.patterns.length > 0 || result.state !== null;
}

/** How many sounds arrived with both ends. */
export function wholeSoundCount(result: DecodedTransfer): number {
  const ends = new Map<number, Set<number>>();
  for (const patch of result.patches) ends.set(patch.instrument, (ends.get(patch.instrument) ?? new Set()).add(patch.side === 1 ? 1 : 0));
  return [...ends.values()].filter((sides) => sides.size === 2).length;
}

/** A whole backup: it reached its end, nothing was skipped, and all 16 sounds came with both ends. */
export function isCompleteBackup(result: DecodedRecording): boolean {
  return result.done && (result.recovery?.skippedEvents ?? 0) === 0 && wholeSoundCount(result) === 16;
}
