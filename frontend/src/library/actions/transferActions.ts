import { exportTransferWav } from "../../transfer/send/exportWav";
import { storedLibraryItem } from "../../transfer/send/libraryHandOver";
import { libraryItemRequest } from "../../transfer/send/renderRequest";
import { renderTransfer } from "../../transfer/send/renderTransfer";
import { setStatus } from "../../shell/status";

// "Export Transfer WAV" from the Library: the signal a send of the item would play. A sound goes
// to the Studio's selected sound number, as it would be sent.

const GONE = (name: string) => `“${name}” was deleted, so it can’t be exported. Restore it from the Recycle Bin to export it again.`;

/** Saves item `id`'s transfer signal as a WAV; nothing is saved for an item deleted meanwhile. */
export async function exportItemTransferWav(id: string, name: string, soundNumber: number): Promise<void> {
  await exportTransferWav(async () => {
    const item = await storedLibraryItem(id);
    if (!item) {
      setStatus(GONE(name));
      return null;
    }
    const request = libraryItemRequest(item, soundNumber);
    const pcm = await renderTransfer(request);
    if (!(await storedLibraryItem(id))) {
      setStatus(GONE(name));
      return null;
    }
    return { pcm, fileName: request.fileName };
  });
}
