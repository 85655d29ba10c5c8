import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { notify } from "../../shell/actions/notify";
import { setStatus } from "../../shell/status";
import { makeLibraryItem, saveLibraryItem, type LibraryItem } from "../items";
import { libraryIndex } from "../listing/libraryIndex";
import { decodeTransfer, recordingSamples } from "../../transfer/decode";
import { itemFromRecording } from "../page/receivedItem";
import { runReported } from "./reporting";

// "Add PO-32 WAV to Library…": the recording is decoded by the back end and kept as a new item.

export async function addRecording(file: File): Promise<LibraryItem | undefined> {
  const label = `Add ${file.name} to Library`;
  const added = await runReported(
    label,
    FRIENDLY_MESSAGES.transferFile,
    async () => {
      const received = itemFromRecording(await decodeTransfer(await recordingSamples(file), label), file.name);
      if (!received) throw new Error(`nothing in ${file.name} read as a PO-32 transfer`);
      const item = makeLibraryItem(received.item);
      await saveLibraryItem(item);
      libraryIndex.put(item);
      return { item, message: received.message };
    },
    "Couldn't Add the WAV",
  );
  if (!added) return undefined;
  setStatus(added.message);
  notify("Added to Library", added.message, "green");
  return added.item;
}
