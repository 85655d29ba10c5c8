import { offerUndo } from "../../shell/status";
import { libraryClient } from "../client";
import type { LibraryItem } from "../items";
import { moveToBin, type BinnedRecord } from "./moveToBin";
import { po32LibraryStore } from "./po32LibraryStore";
import { restoreWithToasts } from "./restoreToasts";
import { appStores } from "./sharedStores";
import type { Restored } from "./restoreFromBin";

// Deleting a Library item, for the Library page: the item goes to the Recycle Bin and the user
// gets a few seconds to take it back.

/** How long the Undo offer stays: inside the library's own 10-second undo window. */
const UNDO_OFFER_MS = 8000;

/**
 * Moves `item` to the Recycle Bin and offers "Undo" for 8 seconds with "Moved “{name}” to the
 * Recycle Bin.". Resolves with the entry and its undo token; rejects (with the item still in the
 * Library) when the bin refused it or the item could not be removed.
 */
export async function deleteLibraryItem(item: LibraryItem, { withUndoOffer = true } = {}): Promise<BinnedRecord> {
  const deleted = await moveToBin(await libraryClient(), po32LibraryStore, item);
  if (withUndoOffer) {
    offerUndo({
      message: `Moved “${deleted.name}” to the Recycle Bin.`,
      onUndo: () => void undoDelete(deleted),
      closeAfterMs: UNDO_OFFER_MS,
    });
  }
  return deleted;
}

/** Brings a deleted item back under its undo token, with the restore's toasts. */
export async function undoDelete(deleted: BinnedRecord): Promise<Restored | undefined> {
  return restoreWithToasts(await libraryClient(), appStores, deleted.entry, deleted.entry.undoToken);
}
