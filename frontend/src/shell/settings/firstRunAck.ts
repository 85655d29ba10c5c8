import { hasShell } from "../../ipc";
import { log } from "../log";
import { STORE_FILES, storeGet, storeSetAndSave } from "../platform/settingsStore";
import { ACK_VERSION, isAckAccepted } from "../startup/firstRun";

const ACK_KEY = "po_first_run_ack";

/** Whether the first-run acknowledgement was accepted. An unreadable answer asks again. */
export async function loadFirstRunAck(): Promise<boolean> {
  if (!hasShell()) return false;
  try {
    return isAckAccepted(await storeGet(STORE_FILES.firstRun, ACK_KEY));
  } catch (error) {
    log.warn(`first-run acknowledgement unreadable, asking again: ${String(error)}`);
    return false;
  }
}

/** Stores the acceptance (version 1). Rejects when it could not be saved. */
export async function saveFirstRunAck(now = new Date()): Promise<void> {
  if (hasShell()) await storeSetAndSave(STORE_FILES.firstRun, ACK_KEY, { version: ACK_VERSION, acceptedAt: now.toISOString() });
}
