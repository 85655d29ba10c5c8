import { makeLibraryItem, saveLibraryItem } from "../library/items";
import { log } from "../shell/log";
import { get, put, withDatabaseLock } from "../storage";
import { snapshotOf } from "./model/snapshot";
import { factoryDocument } from "./model/factory";

export const HOUSE_KIT_ITEM_ID = "factory-house-kit";
const MARK_KEY = "houseKit";

/**
 * Adds the House Kit to the library once per profile. The mark in "library-meta" goes from
 * "pending" to "done" under the database's lock, so two windows never add it twice. Resolves
 * with whether the kit is (now or already) in the library; a failure is logged and tried again
 * at the next start.
 */
export async function seedHouseKit(): Promise<boolean> {
  try {
    await withDatabaseLock(async () => {
      if ((await get("library-meta", MARK_KEY)) === "done") return;
      await put("library-meta", "pending", MARK_KEY);
      const { instruments, names } = snapshotOf(factoryDocument());
      const item = makeLibraryItem({ name: "House Kit", type: "kit", tags: ["Demo"], data: { instruments, names } });
      await saveLibraryItem({ ...item, id: HOUSE_KIT_ITEM_ID });
      await put("library-meta", "done", MARK_KEY);
    });
    return true;
  } catch (error) {
    log.warn(`House Kit not added to the Library: ${String(error)}`);
    return false;
  }
}
