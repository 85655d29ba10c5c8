import { get, getAll, put, remove } from "../../storage";
import type { SavedBackup } from "./backupRecord";

// The saved backups' records in the object store "po33-backups". Every change is announced, so
// the saved list reads itself again whether the page, the bin or an undo made it.

const STORE = "po33-backups";

type Listener = () => void;
const listeners = new Set<Listener>();

/** Calls `listener` after every change to the saved backups; returns the unsubscribe. */
export function onBackupsChanged(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

function announce(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch (error) {
      console.error("A listener of saved PO-33 backups failed:", error);
    }
  }
}

export const getAllBackups = () => getAll<SavedBackup>(STORE);

/** Every saved backup, newest first. */
export async function readBackups(): Promise<SavedBackup[]> {
  const records = await getAllBackups();
  return records.sort((a, b) => (b.savedAt ?? 0) - (a.savedAt ?? 0) || a.name.localeCompare(b.name));
}

export const readBackup = (id: string) => get<SavedBackup>(STORE, id);

export async function putBackup(record: SavedBackup): Promise<void> {
  await put(STORE, record);
  announce();
}

export async function removeBackup(id: string): Promise<void> {
  await remove(STORE, id);
  announce();
}
