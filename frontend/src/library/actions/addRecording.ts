import { invokeRaw } from "../../ipc";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { notify } from "../../shell/actions/notify";
import { setStatus } from "../../shell/status";
import { makeLibraryItem, saveLibraryItem, type LibraryItem } from "../items";
import { libraryIndex } from "../listing/libraryIndex";
import { itemFromRecording, type ReceivedTransfer } from "../page/receivedItem";
import { recordingSamples } from "./recordingSamples";
import { runReported } from "./reporting";

// "Add PO-32 WAV to Library…": the recording is decoded by the back end and kept as a new item.

/** The decoded transfer of a recording, its samples sent as a raw body. */
async function decodeTransfer(file: File): Promise<ReceivedTransfer> {
  const { samples, sampleRate } = await recordingSamples(file);
  const body = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
  return invokeRaw<ReceivedTransfer>("po32_decode_transfer", body, { sampleRate: String(sampleRate) });
}

export async function addRecording(file: File): Promise<LibraryItem | undefined> {
  const added = await runReported(
    `Add ${file.name} to Library`,
    FRIENDLY_MESSAGES.transferFile,
    async () => {
      const received = itemFromRecording(await decodeTransfer(file), file.name);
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
