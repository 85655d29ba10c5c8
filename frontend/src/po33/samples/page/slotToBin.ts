import { moveToBin } from "../../../library/bin/moveToBin";
import { restoreWithToasts } from "../../../library/bin/restoreToasts";
import { appStores } from "../../../library/bin/sharedStores";
import { libraryClient } from "../../../library/client";
import { offerUndo } from "../../../shell/status";
import { po33KitStore, type KitSlotRecord } from "../kit/kitBinStore";

// Clearing a slot: its sound goes to the Recycle Bin (the slot is emptied only once the bin holds
// it), and the user can take it back for a few seconds.

/** How long the Undo offer stays: inside the library's own 10-second undo window. */
const UNDO_OFFER_MS = 8000;

export async function moveSlotToBin(record: KitSlotRecord): Promise<void> {
  const client = await libraryClient();
  const deleted = await moveToBin(client, po33KitStore, record);
  offerUndo({
    message: `Moved “${deleted.name}” to the Recycle Bin.`,
    onUndo: () => void restoreWithToasts(client, appStores, deleted.entry, deleted.entry.undoToken),
    closeAfterMs: UNDO_OFFER_MS,
  });
}
