import type { ActionResult, StudioAction, UndoOffer } from "../actions/action";
import type { StudioDocument, StudioState } from "../model/types";
import { EMPTY_HISTORY, endMerge, recordChange, stepBack, stepForward, type History } from "./history";

/** What components read: the state and whether undo and redo have anything to do. */
export interface StudioSnapshotView {
  readonly state: StudioState;
  readonly canUndo: boolean;
  readonly canRedo: boolean;
}

export interface StudioEvents {
  /** A text for the status line. */
  status?: (text: string) => void;
  /** A one-off undo to offer in a toast; `apply` undoes it if it still can (and says whether). */
  offer?: (offer: UndoOffer, apply: () => boolean) => void;
  /** A chain edit: the new index of every old chain entry, for the player. */
  chainMapping?: (mapping: readonly (number | null)[]) => void;
}

type Listener = () => void;

/**
 * The one Studio state of the app. Actions run through `dispatch`, which records undo points for
 * undoable ones; components subscribe and read `getSnapshot` (stable between changes, as
 * useSyncExternalStore needs).
 */
export class StudioStore {
  private snapshot: StudioSnapshotView;
  private history: History = EMPTY_HISTORY;
  private readonly listeners = new Set<Listener>();
  private readonly changeListeners = new Set<(state: StudioState) => void>();

  constructor(initial: StudioState, private readonly events: StudioEvents = {}, private readonly clock: () => number = Date.now) {
    this.snapshot = { state: initial, canUndo: false, canRedo: false };
  }

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): StudioSnapshotView => this.snapshot;

  getState(): StudioState {
    return this.snapshot.state;
  }

  /** Called after every change of the state (saving, the player). */
  onChange(listener: (state: StudioState) => void): () => void {
    this.changeListeners.add(listener);
    return () => this.changeListeners.delete(listener);
  }

  dispatch<V>(action: StudioAction<V>, value: V): ActionResult {
    const before = this.getState();
    const result = action.perform(before, value);
    if (result.state !== before) {
      if (action.undoable && result.state.doc !== before.doc) {
        this.history = recordChange(this.history, before.doc, action.mergeKey?.(before, value), this.clock());
      }
      this.commit(result.state);
    }
    if (result.status !== undefined) this.events.status?.(result.status);
    if (result.offerUndo) {
      const offer = result.offerUndo;
      this.events.offer?.(offer, () => this.applyOffer(offer));
    }
    if (result.chainMapping) this.events.chainMapping?.(result.chainMapping);
    return result;
  }

  /** Shows `text` in the status line (a refusal or a note that changes nothing). */
  setStatus(text: string): void {
    this.events.status?.(text);
  }

  /** Applies a one-off undo if its target is still as its operation left it; returns whether it did. */
  applyOffer(offer: UndoOffer): boolean {
    const state = this.getState();
    if (!offer.isValid(state)) return false;
    const next = offer.apply(state);
    this.history = recordChange(this.history, state.doc, undefined, this.clock());
    this.commit(next);
    return true;
  }

  undo(): boolean {
    return this.travel(stepBack(this.history, this.getState().doc));
  }

  redo(): boolean {
    return this.travel(stepForward(this.history, this.getState().doc));
  }

  /** Replaces the state without an undo point (the session restored at start-up). */
  replaceQuietly(state: StudioState): void {
    this.history = endMerge(this.history);
    this.commit(state);
  }

  private travel(step: { doc: StudioDocument; history: History } | null): boolean {
    if (!step) return false;
    this.history = step.history;
    this.commit({ ...this.getState(), doc: step.doc });
    return true;
  }

  private commit(state: StudioState): void {
    this.snapshot = { state, canUndo: this.history.undo.length > 0, canRedo: this.history.redo.length > 0 };
    for (const listener of this.changeListeners) listener(state);
    for (const listener of this.listeners) listener();
  }
}
