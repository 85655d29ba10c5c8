import { log } from "../../shell/log";
import type { AppItemEntry, BinnedEntry, LibraryClient, MemberInput } from "../client";
import type { AppStore, BinnedCopy } from "./appStore";
import { binName } from "./binName";
import { settleWithoutWriting } from "./settleEntry";

// Deleting one of the app's records: the bin takes a copy first, and only once it holds the copy
// is the record removed from its store. Whatever fails, the record is never lost.

export interface BinnedRecord {
  entry: BinnedEntry<AppItemEntry>;
  /** The record's exact name. */
  name: string;
}

async function stageMembers(client: LibraryClient, copy: BinnedCopy): Promise<MemberInput[]> {
  const members: MemberInput[] = [];
  for (const { path, role, bytes } of copy.members) {
    const staged = await client.stageBytes(bytes);
    members.push({ path, role, source: { staged: staged.id } });
  }
  return members;
}

/** Hands `copy` to the bin as an item of `store`; resolves with the new entry and its undo token. */
export async function putInBin(client: LibraryClient, store: AppStore, copy: BinnedCopy): Promise<BinnedEntry<AppItemEntry>> {
  const members = await stageMembers(client, copy);
  return client.putAppItem({
    kind: copy.kind,
    name: binName(copy.name),
    origin: { appStore: store.name, recordId: copy.recordId },
    members,
    metadata: { name: copy.name },
  });
}

/**
 * Moves `record` of `store` to the Recycle Bin. If the record cannot be removed afterwards the
 * delete has failed: the entry is taken out of the bin again (the record is still in place) and
 * the promise rejects.
 */
export async function moveToBin<R>(client: LibraryClient, store: AppStore<R>, record: R): Promise<BinnedRecord> {
  const copy = await store.binnedCopy(record);
  const entry = await putInBin(client, store as AppStore, copy);
  try {
    await store.remove(copy.recordId);
  } catch (removal) {
    await settleWithoutWriting(client, entry.id, entry.undoToken).catch((error: unknown) => {
      // Left in the bin, the deletion finishes at the next start-up unless the record changes first.
      log.warn(`Recycle Bin kept “${copy.name}” after its removal from ${store.name} failed: ${String(error)}`);
    });
    throw new Error(`couldn't remove ${copy.recordId} from ${store.name}: ${removal instanceof Error ? removal.message : String(removal)}`);
  }
  return { entry, name: copy.name };
}
