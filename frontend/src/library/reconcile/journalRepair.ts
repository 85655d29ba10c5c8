import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import type { AppItemEntry, LibraryClient, Op } from "../client";
import { settleWithoutWriting, shownName, type AppStore } from "../bin";
import { sameContent } from "./contentHash";

// Finishing what a crash left half done between the bin and a store. The library's journal says
// what last happened to each entry; the store says whether its record is there.

const DELETION = "bin-app-item";
const RESTORE = "app-restore";

/** The operation that decides an entry's fate: restores first, then the later one. */
export function decidingOp(ops: readonly Op[], entryId: string): Op | undefined {
  const rank = (op: Op) => (op.kind === RESTORE ? 1 : 0);
  return ops
    .filter((op) => op.entryId === entryId && (op.kind === DELETION || op.kind === RESTORE))
    .reduce<Op | undefined>((best, op) => {
      if (!best) return op;
      const order = rank(op) - rank(best) || op.createdAt - best.createdAt || op.updatedAt - best.updatedAt;
      return order > 0 ? op : best;
    }, undefined);
}

/**
 * A deletion that reached the bin but not the store: the record goes only if it is the record
 * that was deleted — not changed since the deletion, or identical to the binned copy. A newer
 * record (another sound put in the same slot, edits made after a removal that failed) stays
 * beside the entry.
 */
async function finishDeletion<R>(store: AppStore<R>, entry: AppItemEntry): Promise<void> {
  const recordId = entry.item.origin.recordId;
  const record = await store.read(recordId);
  if (record === undefined) return;
  if (store.modifiedAt(record) <= entry.deletedAt || (await sameContent(await store.binnedCopy(record), entry.item.members))) {
    await store.remove(recordId);
    log.info(`Recycle Bin: finished deleting “${shownName(entry)}” from ${store.place(entry)}`);
    return;
  }
  log.warn(`Recycle Bin kept “${shownName(entry)}” in ${store.place(entry)} and in the bin: the record there changed after the deletion`);
}

/**
 * A restore that stopped after writing: the library has already settled its operation, so it
 * cannot be finished. When the record it wrote is there, a fresh restore takes the entry out of
 * the bin without writing again.
 */
async function finishRestore<R>(client: LibraryClient, store: AppStore<R>, entry: AppItemEntry, op: Op): Promise<void> {
  if ((await store.restoredBy(op.id)) === undefined) return;
  await settleWithoutWriting(client, entry.id);
  log.info(`Recycle Bin: finished restoring “${shownName(entry)}” to ${store.place(entry)}`);
}

/** Settles every entry of `store` that a stopped deletion or restore left behind. */
export async function repairFromJournal<R>(client: LibraryClient, store: AppStore<R>, entries: readonly AppItemEntry[], ops: readonly Op[]): Promise<void> {
  for (const entry of entries) {
    if (entry.item.origin.appStore !== store.name) continue;
    const op = decidingOp(ops, entry.id);
    try {
      if (op?.kind === DELETION && op.state === "committed") await finishDeletion(store, entry);
      else if (op?.kind === RESTORE && op.state === "interrupted" && op.error?.startsWith("stopped in ")) await finishRestore(client, store, entry, op);
    } catch (error) {
      log.warn(`Recycle Bin recovery failed for ${store.name}: ${errorText(error)}`);
    }
  }
}
