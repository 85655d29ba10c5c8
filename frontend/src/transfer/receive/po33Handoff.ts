import { readDeviceState } from "../../shell/devices";
import { po33PagesOn, readFeatureFlags } from "../../shell/flags";
import { setActiveDevice, setOwnedDevices } from "../../shell/state/deviceActions";

// A PO-33 backup opened on the Transfer page is handed to the PO-33 pages: the file waits here
// until the PO-33 Backups page takes it, and the PO-33 joins the user's devices if it wasn't there.

let pending: File | null = null;

/** The file the Transfer page handed over, once; null when there is none. */
export function takeHandedPo33File(): File | null {
  const file = pending;
  pending = null;
  return file;
}

/** Hands `file` over and makes the PO-33 the active device; the caller then opens "/po33". */
export function handToPo33(file: File): void {
  pending = file;
  const state = readDeviceState(po33PagesOn(readFeatureFlags()));
  if (!state.owned.includes("po33")) setOwnedDevices([...state.owned, "po33"], state.active, true);
  setActiveDevice("po33");
}
