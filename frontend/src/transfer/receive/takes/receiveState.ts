import type { DecodedRecording, MissingSpan, PartKey } from "../../decode";
import type { ReceivedTake } from "./receivedTake";

// The receive side as a plain value: the takes kept so far, what the panel shows, and the name
// the result is saved under.

/** How one take came through, one row per take on the takes card. */
export type TakeRow =
  | { readonly kind: "full" }
  | { readonly kind: "goodUpTo"; readonly seconds: number }
  | { readonly kind: "gapAt"; readonly seconds: number }
  | { readonly kind: "noSound" };

/** What the takes card says. */
export type TakesCard =
  | { readonly kind: "onePlayNeeded"; readonly breaksAt: number }
  | { readonly kind: "partMissing"; readonly missing: readonly MissingSpan[]; readonly nextTake: number }
  | { readonly kind: "stillMissing"; readonly missing: readonly MissingSpan[] }
  | { readonly kind: "noBackupInTake"; readonly take: number }
  | { readonly kind: "disagree"; readonly key: PartKey | null; readonly canRecordMore: boolean }
  | { readonly kind: "differentBackup"; readonly take: number; readonly wholeOnItsOwn: boolean }
  | { readonly kind: "recovered"; readonly takes: number; readonly lastAlone: boolean };

export type ReceiveView =
  | { readonly kind: "idle" }
  /** A take being read; `partial` carries the takes card's best reading over while another take is merged. */
  | { readonly kind: "processing"; readonly source: "mic" | "file"; readonly silenceStopped: boolean; readonly partial: DecodedRecording | null }
  /** Takes waiting for another play; `partial` is the best reading so far, for "Use What Came Through". */
  | { readonly kind: "takes"; readonly card: TakesCard; readonly rows: readonly TakeRow[]; readonly partial: DecodedRecording | null }
  /** A final result; `card` tells how several takes made it. */
  | { readonly kind: "done"; readonly result: DecodedRecording; readonly card: TakesCard | null; readonly rows: readonly TakeRow[] }
  | { readonly kind: "failed"; readonly title: string; readonly message: string }
  /** An opened WAV that is a PO-33 backup, to hand to the PO-33 pages. */
  | { readonly kind: "po33"; readonly file: File };

export interface ReceiveState {
  /** The takes kept, in the order they were made. */
  readonly takes: readonly ReceivedTake[];
  /** The newest take when it was not combined: it held no backup, or a different one. */
  readonly setAside: ReceivedTake | null;
  readonly view: ReceiveView;
  readonly name: string;
  /** Whether what is shown was saved or loaded, so leaving the page need not ask. */
  readonly saved: boolean;
}

export const INITIAL_RECEIVE: ReceiveState = { takes: [], setAside: null, view: { kind: "idle" }, name: "", saved: false };

/** At most this many takes are combined. */
export const TAKE_LIMIT = 3;

/** Whether leaving now would lose a take or a result the user has not kept. */
export function holdsUnsavedWork(state: ReceiveState): boolean {
  if (state.saved) return false;
  return state.takes.length > 0 || state.setAside !== null;
}
