import { PO33 } from "../shared";
import type { BackupSource } from "./backupRecord";
import type { SavedBackup } from "./backupRecord";

// What saving and the saved list say, in the app's voice.

export const SAVED_TEXTS = {
  save: "Save to Library",
  saving: "Saving…",
  saved: "Saved to Library",
  saveFailedTitle: "Couldn't Save to Library",
  title: "Saved Backups",
  empty: `Backups you save appear here. Save one to restore your ${PO33} from it later.`,
  loading: "Reading your saved backups…",
  readFailed: "Your saved backups couldn't be read. Try reopening PO-33 Backups.",
  open: "Open",
  delete: "Delete",
  deleteFailedTitle: "Couldn't Delete",
  deleteFailed: "That backup couldn't be deleted. Try again.",
  openFailedTitle: "Couldn't Open",
  openFailed: "That backup's data couldn't be read. Try again.",
  cancelBackUpFirst: "Don't Restore",
} as const;

/** Why a save failed, for a recording or an opened file. */
export function saveFailedText(source: BackupSource): string {
  return source === "file"
    ? "It isn't in your library yet. The WAV file you opened is unchanged, so try again."
    : "It isn't in your library yet. Save Recording WAV to keep a copy, then try again.";
}

const count = (n: number, noun: string) => `${n} ${noun}${n === 1 ? "" : "s"}`;

/** A saved backup's line in the list: what it holds and how long it plays. */
export function backupSummary(backup: SavedBackup): string {
  const patterns = backup.inspection.patterns.filter((slot) => slot.bytes > 0).length;
  const sounds = backup.inspection.sounds.filter((slot) => slot.bytes > 0).length;
  const seconds = backup.report.sampleRate > 0 ? Math.round(backup.report.frames / backup.report.sampleRate) : 0;
  const from = backup.source === "file" ? "from a WAV file" : "recorded";
  return `${count(patterns, "pattern")} and ${count(sounds, "sound")}, ${from}, ${seconds} s.`;
}

export function deletedText(name: string): string {
  return `Moved “${name}” to the Recycle Bin.`;
}
