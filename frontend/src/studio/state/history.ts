import type { StudioDocument } from "../model/types";

// The undo history of the Studio's document. Documents are immutable, so an undo point is the
// previous document object itself.

export const UNDO_LIMIT = 50;
export const MERGE_WINDOW_MS = 800;

export interface History {
  readonly undo: readonly StudioDocument[];
  readonly redo: readonly StudioDocument[];
  /** The merge key of the last undoable change and when it happened; null ends merging. */
  readonly merge: { readonly key: string; readonly at: number } | null;
}

export const EMPTY_HISTORY: History = { undo: [], redo: [], merge: null };

/**
 * The history after an undoable change made to `before` at time `now`. A change carrying the
 * same merge key as the last one within 800 ms of it refreshes the time and pushes nothing, so
 * a drag is one undo step. Every undoable change empties the redo stack.
 */
export function recordChange(history: History, before: StudioDocument, mergeKey: string | undefined, now: number): History {
  const merging = mergeKey !== undefined && history.merge !== null && history.merge.key === mergeKey && now - history.merge.at <= MERGE_WINDOW_MS;
  const merge = mergeKey === undefined ? null : { key: mergeKey, at: now };
  if (merging) return { undo: history.undo, redo: [], merge };
  const undo = [...history.undo, before];
  if (undo.length > UNDO_LIMIT) undo.splice(0, undo.length - UNDO_LIMIT);
  return { undo, redo: [], merge };
}

/** Ends merging without recording anything: a load or a change made outside the history. */
export function endMerge(history: History): History {
  return history.merge === null ? history : { ...history, merge: null };
}

/** Steps back: the document to restore and the new history, or null when there is nothing. */
export function stepBack(history: History, current: StudioDocument): { doc: StudioDocument; history: History } | null {
  const doc = history.undo[history.undo.length - 1];
  if (!doc) return null;
  return { doc, history: { undo: history.undo.slice(0, -1), redo: [...history.redo, current], merge: null } };
}

/** Steps forward again: the reverse of stepBack. */
export function stepForward(history: History, current: StudioDocument): { doc: StudioDocument; history: History } | null {
  const doc = history.redo[history.redo.length - 1];
  if (!doc) return null;
  const undo = [...history.undo, current];
  if (undo.length > UNDO_LIMIT) undo.splice(0, undo.length - UNDO_LIMIT);
  return { doc, history: { undo, redo: history.redo.slice(0, -1), merge: null } };
}
