import type { SavedBackup } from "./backupRecord";

// The saved list's state: the backups as last read, which dialog is open for which backup, and
// a restore waiting for the user to back the unit up first. Plain state and a pure next function.

export type DialogKind = "restore" | "check";

export interface SavedListState {
  load: "loading" | "ready" | "failed";
  backups: SavedBackup[];
  dialog: { kind: DialogKind; backupId: string } | null;
  /** The backup to restore once the user has saved a backup of the unit. */
  backUpFirst: { backupId: string; name: string } | null;
}

export type SavedListAction =
  | { type: "loaded"; backups: SavedBackup[] }
  | { type: "load-failed" }
  | { type: "open-dialog"; kind: DialogKind; backupId: string }
  | { type: "close-dialog" }
  | { type: "back-up-first" }
  | { type: "cancel-back-up-first" }
  | { type: "saved" };

export const SAVED_LIST_START: SavedListState = { load: "loading", backups: [], dialog: null, backUpFirst: null };

const has = (backups: SavedBackup[], id: string | undefined) => id !== undefined && backups.some((backup) => backup.id === id);

export function nextSavedList(state: SavedListState, action: SavedListAction): SavedListState {
  switch (action.type) {
    case "loaded": {
      // A backup deleted meanwhile takes its dialog and its waiting restore with it.
      const dialog = state.dialog && has(action.backups, state.dialog.backupId) ? state.dialog : null;
      const backUpFirst = state.backUpFirst && has(action.backups, state.backUpFirst.backupId) ? state.backUpFirst : null;
      return { ...state, load: "ready", backups: action.backups, dialog, backUpFirst };
    }
    case "load-failed":
      return { ...state, load: "failed" };
    case "open-dialog":
      return has(state.backups, action.backupId) ? { ...state, dialog: { kind: action.kind, backupId: action.backupId } } : state;
    case "close-dialog":
      return state.dialog ? { ...state, dialog: null } : state;
    case "back-up-first": {
      const backup = state.dialog?.kind === "restore" ? state.backups.find((b) => b.id === state.dialog!.backupId) : undefined;
      return backup ? { ...state, dialog: null, backUpFirst: { backupId: backup.id, name: backup.name } } : state;
    }
    case "cancel-back-up-first":
      return state.backUpFirst ? { ...state, backUpFirst: null } : state;
    case "saved":
      return state.backUpFirst ? { ...state, dialog: { kind: "restore", backupId: state.backUpFirst.backupId }, backUpFirst: null } : state;
  }
}

/** The backup the open dialog is for, if any. */
export function dialogBackup(state: SavedListState): SavedBackup | undefined {
  return state.dialog ? state.backups.find((backup) => backup.id === state.dialog!.backupId) : undefined;
}
