import type { Po33DecodeResult } from "../shared";
import type { PendingEntry } from "./pendingTakes";

// The page's state and every change to it as a plain action with a pure next-state function.
// The flow (takesFlow.ts) does the reading and dispatches what it found.

/** A take kept for combining with the next: its WAV, the back end's id once known, its file entry. */
export interface HeldTake {
  readonly wav: Uint8Array;
  readonly id: number | null;
  readonly entry: PendingEntry;
}

export interface DoneView {
  readonly kind: "done";
  readonly result: Po33DecodeResult;
  readonly source: "recording" | "file";
  readonly name: string;
  /** The recording that plays back exactly; null when the takes couldn't be joined into one. */
  readonly recordingWav: Uint8Array | null;
  /** The takes the result came from, in merge order (empty for a single take or a file). */
  readonly takes: readonly HeldTake[];
  readonly note: string | null;
  readonly cantRestore: boolean;
  readonly damaged: boolean;
  readonly recordedAt: number;
  readonly saved: boolean;
}

export type View =
  | { readonly kind: "idle" }
  | { readonly kind: "processing"; readonly label: string; readonly fraction: number | null }
  | DoneView
  | { readonly kind: "takes"; readonly title: string; readonly text: string; readonly recordTake: number; readonly waiting: boolean }
  | { readonly kind: "failed"; readonly title: string; readonly text: string; readonly recordingWav: Uint8Array | null; readonly recordedAt: number; readonly recordTake: number | null }
  | { readonly kind: "po32"; readonly file: File };

export interface BackupsState {
  readonly view: View;
  /** Takes waiting for another play of the same backup, oldest first. */
  readonly takes: readonly HeldTake[];
  /** The waiting takes couldn't be written to disk. */
  readonly unsafe: boolean;
}

export const INITIAL_STATE: BackupsState = { view: { kind: "idle" }, takes: [], unsafe: false };

export type BackupsAction =
  | { readonly type: "processing"; readonly label: string }
  | { readonly type: "progress"; readonly label: string; readonly fraction: number }
  | { readonly type: "show"; readonly view: View; readonly takes?: readonly HeldTake[] }
  | { readonly type: "takes-unsafe" }
  | { readonly type: "saved" }
  | { readonly type: "rename"; readonly name: string }
  | { readonly type: "start-over" };

export function next(state: BackupsState, action: BackupsAction): BackupsState {
  switch (action.type) {
    case "processing":
      return { ...state, view: { kind: "processing", label: action.label, fraction: null } };
    case "progress":
      if (state.view.kind !== "processing") return state;
      return { ...state, view: { kind: "processing", label: action.label, fraction: Math.max(action.fraction, state.view.fraction ?? 0) } };
    case "show":
      return { ...state, view: action.view, takes: action.takes ?? state.takes };
    case "takes-unsafe":
      return { ...state, unsafe: true };
    case "saved":
      return state.view.kind === "done" ? { ...state, takes: [], view: { ...state.view, saved: true } } : state;
    case "rename":
      return state.view.kind === "done" ? { ...state, view: { ...state.view, name: action.name } } : state;
    case "start-over":
      return INITIAL_STATE;
  }
}

/** Whether leaving the page would lose something: a result not yet saved. */
export function holdsUnsavedResult(state: BackupsState): boolean {
  return state.view.kind === "done" && !state.view.saved;
}

/** The number the next recorded take gets: one more than those waiting. */
export function nextTakeNumber(state: BackupsState): number {
  return state.takes.length + 1;
}
