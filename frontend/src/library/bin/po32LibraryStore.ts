import { get, getAll, put, remove } from "../../storage";
import { kindOfItemType } from "../client";
import { newItemId, type LibraryItem, type LibraryItemType } from "../items";
import type { AppStore, BinnedCopy, LegacyItem } from "./appStore";
import { announceLibraryItemsChanged } from "./libraryItemsChanged";

// The Library's own items as an app store of the bin: one member, "record.json", holding the item
// as it was (without the marks of deletion and restore).

/** An item as the store may hold it: older versions marked deleted items instead of removing them. */
export type StoredItem = LibraryItem & { deletedAt?: unknown };

const STORE = "library";
const META = "library-meta";
const LEGACY_CLEARED = "recycleLegacyCleared";
const TYPES: readonly LibraryItemType[] = ["kit", "voice", "pattern", "snapshot"];

function recordOf(item: StoredItem): LibraryItem {
  const { deletedAt: _deleted, restoredBy: _restored, ...record } = item;
  return record;
}

function parseRecord(bytes: Uint8Array, name: string): LibraryItem {
  let record: unknown;
  try {
    record = JSON.parse(new TextDecoder().decode(bytes));
  } catch {
    record = null;
  }
  const item = record as Partial<LibraryItem> | null;
  if (!item || typeof item.id !== "string" || typeof item.name !== "string" || !TYPES.includes(item.type as LibraryItemType)) {
    throw new Error(`the Recycle Bin's record of ${name} is unreadable`);
  }
  return item as LibraryItem;
}

export const po32LibraryStore: AppStore<StoredItem> = {
  name: "po32-library",
  requiredRoles: ["record"],

  place: () => "Library",

  async binnedCopy(item): Promise<BinnedCopy> {
    const record = recordOf(item);
    return {
      recordId: item.id,
      kind: kindOfItemType(item.type),
      name: item.name,
      members: [{ path: "record.json", role: "record", bytes: new TextEncoder().encode(JSON.stringify(record)) }],
    };
  },

  read: (id) => get<StoredItem>(STORE, id),

  async remove(id) {
    await remove(STORE, id);
    announceLibraryItemsChanged();
  },

  modifiedAt: (item) => item.modifiedAt,

  // A record under the same id that this restore did not write is someone else's: the item comes
  // back beside it under a new id.
  async writeBack(entry, members, opId) {
    const record = parseRecord(members.get("record")!, entry.name);
    const existing = await get<StoredItem>(STORE, record.id);
    const id = existing && existing.restoredBy !== opId ? newItemId() : record.id;
    await put(STORE, { ...record, id, restoredBy: opId });
    announceLibraryItemsChanged();
    return id;
  },

  async restoredBy(opId) {
    return (await getAll<StoredItem>(STORE)).find((item) => item.restoredBy === opId);
  },

  async legacyItems(): Promise<LegacyItem<StoredItem>[]> {
    if ((await get(META, LEGACY_CLEARED)) === true) return [];
    return (await getAll<StoredItem>(STORE))
      .filter((item) => item.deletedAt !== undefined)
      .map((record) => ({ record, deletedAt: typeof record.deletedAt === "number" && Number.isFinite(record.deletedAt) && record.deletedAt > 0 ? record.deletedAt : undefined }));
  },

  legacyCleared: () => put(META, true, LEGACY_CLEARED),
};
