import { notify } from "../../shell/actions/notify";
import { errorText } from "../../shell/actions/runAction";
import { UserFacingError } from "../../shell/actions/userFacingError";
import { log } from "../../shell/log";
import type { AppItemEntry, LibraryClient } from "../client";
import type { AppStores } from "./appStores";
import { shownName } from "./binName";
import { restoreFromBin, type Restored } from "./restoreFromBin";

/**
 * Restores `entry` (as an undo when `undoToken` is given) and tells the user where it went, or
 * that it could not: "Restored “{name}”." / "It’s back in {place}.", "I couldn’t restore “{name}”.".
 */
export async function restoreWithToasts(client: LibraryClient, stores: AppStores, entry: AppItemEntry, undoToken?: string): Promise<Restored | undefined> {
  const name = shownName(entry);
  try {
    const restored = await restoreFromBin(client, stores, entry, undoToken);
    notify(`Restored “${name}”.`, `It’s back in ${restored.place}.`, "green");
    return restored;
  } catch (error) {
    log.error(`[restore] ${errorText(error)}`);
    notify(`I couldn’t restore “${name}”.`, error instanceof UserFacingError ? error.message : "It’s still in the Recycle Bin. Try again.", "red");
    return undefined;
  }
}
