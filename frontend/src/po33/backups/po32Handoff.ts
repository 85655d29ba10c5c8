import { readDeviceState } from "../../shell/devices";
import { po33PagesOn, readFeatureFlags } from "../../shell/flags";
import { setActiveDevice, setOwnedDevices } from "../../shell/state/deviceActions";
import { decodeTransfer, holdsData, recordingSamples } from "../../transfer/decode";

// A PO-32 backup opened on the PO-33 Backups page is handed to the Transfer page: the file waits
// here until the Transfer page takes it, and the PO-32 joins the user's devices if it wasn't there.

let pending: File | null = null;

/** The file the PO-33 Backups page handed over, once; null when there is none. */
export function takeHandedPo32File(): File | null {
  const file = pending;
  pending = null;
  return file;
}

/** Hands `file` over and makes the PO-32 the active device; the caller then opens "/transfer". */
export function handToPo32(file: File): void {
  pending = file;
  const state = readDeviceState(po33PagesOn(readFeatureFlags()));
  if (!state.owned.includes("po32")) setOwnedDevices([...state.owned, "po32"], state.active, true);
  setActiveDevice("po32");
}

/** Whether the PO-32 decoder finds a transfer in `file` (its channels averaged, as the Transfer page reads it). */
export async function isPo32Backup(file: File): Promise<boolean> {
  const recording = await recordingSamples(file);
  const reading = await decodeTransfer({ samples: recording.samples, sampleRate: recording.sampleRate }, `Decode ${file.name} as a PO-32 backup`);
  return holdsData(reading);
}
