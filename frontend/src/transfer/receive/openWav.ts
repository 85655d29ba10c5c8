import { invokeRaw } from "../../ipc";
import { recordingSamples } from "../decode";
import type { ReceiveFlow } from "./receiveFlow";
import { fileTakeName, peakOf, type ReceivedTake } from "./takes/receivedTake";

// "Open Transfer WAV": a file becomes a single take at its own rate, its channels averaged. While
// the PO-33 pages are on, a two-channel file is first offered to the PO-33 decoder, so a PO-33
// backup opened here is sent where it belongs.

let fileSequence = 0;

/** Whether the PO-33 decoder reads `file` as a backup. */
async function isPo33Backup(file: File): Promise<boolean> {
  try {
    await invokeRaw("po33_decode_wav", new Uint8Array(await file.arrayBuffer()));
    return true;
  } catch {
    return false;
  }
}

export function openTransferWav(flow: ReceiveFlow, file: File, po33PagesOn: boolean): Promise<void> {
  return flow.receiveFile(file.name, async (): Promise<ReceivedTake | null> => {
    const recording = await recordingSamples(file);
    if (po33PagesOn && recording.channels === 2 && (await isPo33Backup(file))) {
      flow.showPo33Backup(file);
      return null;
    }
    fileSequence++;
    return {
      samples: recording.samples,
      sampleRate: recording.sampleRate,
      sequence: fileSequence,
      source: "file",
      name: fileTakeName(file.name),
      fileName: file.name,
      recordedAt: Date.now(),
      peak: peakOf(recording.samples),
    };
  });
}
