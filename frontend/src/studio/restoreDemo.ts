import { beforeDemoKitName, makeLibraryItem, type LibraryItem } from "../library/items";
import { errorText } from "../shell/actions/runAction";
import { log } from "../shell/log";
import { restoreDemoKit } from "./actions/snapshot";
import { snapshotOf } from "./model/snapshot";
import type { StudioStore } from "./state/studioStore";

// Restoring the House Kit and its demo patterns from Settings, either straight away or after
// keeping the Studio as it is in the Library. Either way the store offers the undo.

export const RESTORED = "Restored the House Kit.";
export const SAVE_FAILED =
  "I couldn't save your Studio to the Library, so I haven't restored the demo. Your Studio is as it was. Try again, or restore without saving.";

export interface RestoreOutcome {
  readonly restored: boolean;
  readonly message: string;
}

type Studio = Pick<StudioStore, "dispatch" | "getState" | "setStatus">;

export function restoreDemo(store: Studio): RestoreOutcome {
  store.dispatch(restoreDemoKit, undefined);
  return { restored: true, message: RESTORED };
}

/**
 * Saves the Studio as a snapshot item named "Before Demo Kit {date}, {time}", then restores.
 * When the save fails nothing is restored.
 */
export async function saveThenRestoreDemo(store: Studio, save: (item: LibraryItem) => Promise<unknown>, now: Date): Promise<RestoreOutcome> {
  const item = makeLibraryItem({ name: beforeDemoKitName(now), type: "snapshot", data: snapshotOf(store.getState().doc) });
  try {
    await save(item);
  } catch (error) {
    log.error(`[Restore Demo Kit] couldn't save the Studio first: ${errorText(error)}`);
    store.setStatus(SAVE_FAILED);
    return { restored: false, message: SAVE_FAILED };
  }
  restoreDemo(store);
  const message = `Saved “${item.name}” to the Library and restored the House Kit.`;
  store.setStatus(message);
  return { restored: true, message };
}
