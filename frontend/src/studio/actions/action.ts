import type { StudioState } from "../model/types";

/**
 * A one-off undo that an operation hands back (offered in a toast): it applies only while its
 * target is still as the operation left it.
 */
export interface UndoOffer {
  readonly message: string;
  isValid(state: StudioState): boolean;
  apply(state: StudioState): StudioState;
}

/** What performing an action gives: the next state and what to tell the user and the player. */
export interface ActionResult {
  readonly state: StudioState;
  readonly status?: string;
  readonly offerUndo?: UndoOffer;
  /** For chain edits: the new index of every old chain entry (null when it was removed). */
  readonly chainMapping?: readonly (number | null)[];
}

/**
 * A user action on the Studio: a name, the label it runs under, a shortcut where it has one and
 * a pure next-state function. `undoable` actions record an undo point first; `mergeKey` lets a
 * run of quick changes to one thing (a drag) make a single undo step.
 */
export interface StudioAction<V = void> {
  readonly name: string;
  readonly label: string;
  readonly shortcut?: string;
  readonly undoable: boolean;
  readonly mergeKey?: (state: StudioState, value: V) => string;
  perform(state: StudioState, value: V): ActionResult;
}

export function defineAction<V = void>(action: StudioAction<V>): StudioAction<V> {
  return action;
}

/** The result of an action that changes nothing. */
export function unchanged(state: StudioState): ActionResult {
  return { state };
}
