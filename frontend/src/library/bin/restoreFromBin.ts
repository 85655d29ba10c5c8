import { errorText } from "../../shell/actions/runAction";
import { UserFacingError } from "../../shell/actions/userFacingError";
import { log } from "../../shell/log";
import type { AppItemEntry, LibraryClient } from "../client";
import type { AppStores } from "./appStores";
import { shownName } from "./binName";

// Giving an app item back to its store. The library keeps the entry, held by a restore
// operation, while the store writes the record; only a finished write removes the entry.

export const UNFINISHED_RESTORE = "A restore of this item hasn’t finished. It finishes the next time Voltane opens.";

export interface Restored {
  name: string;
  /** Where it went back to ("Library"). */
  place: string;
  recordId: string;
}

async function readMembers(client: LibraryClient, entry: AppItemEntry, required: readonly string[]): Promise<Map<string, Uint8Array>> {
  for (const role of required) {
    if (!entry.item.members.some((member) => member.role === role)) throw new UserFacingError(`${shownName(entry)} has no ${role} in the Recycle Bin`);
  }
  const byRole = new Map<string, Uint8Array>();
  for (const member of entry.item.members) byRole.set(member.role, await client.readObject(member.hash));
  return byRole;
}

/**
 * Restores `entry` to the store it came from; with `undoToken`, as the undo of its deletion. A
 * failed write cancels the restore, so the entry stays in the bin. If the write landed but the
 * library could not be told, the restore stays open and the next start-up settles it: the
 * promise then rejects with the unfinished-restore text.
 */
export async function restoreFromBin(client: LibraryClient, stores: AppStores, entry: AppItemEntry, undoToken?: string): Promise<Restored> {
  const name = shownName(entry);
  const store = stores.get(entry.item.origin.appStore);
  if (!store) throw new UserFacingError(`Nothing in this app restores ${name}.`);
  const op = await client.beginAppRestore(entry.id, undoToken);
  let recordId: string;
  try {
    recordId = await store.writeBack(entry, await readMembers(client, entry, store.requiredRoles), op.id);
  } catch (error) {
    await client.cancelAppRestore(op.id, errorText(error)).catch((cancel: unknown) => log.warn(`Couldn't cancel the restore of “${name}”: ${String(cancel)}`));
    throw error;
  }
  try {
    await client.finishAppRestore(entry.id, op.id);
  } catch (error) {
    log.warn(`The restore of “${name}” wrote its record but didn't finish: ${errorText(error)}`);
    throw new UserFacingError(UNFINISHED_RESTORE);
  }
  return { name, place: store.place(entry), recordId };
}
