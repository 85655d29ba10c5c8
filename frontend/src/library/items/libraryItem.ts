// A PO-32 library item: a kit, a sound ("voice"), a pattern or a whole Studio snapshot, kept in
// the object database's "library" store under its id.

export type LibraryItemType = "kit" | "voice" | "pattern" | "snapshot";

/**
 * `data` by type: kit — `instruments` (16 × `instrument`, `left`, `right`) and `names`; voice —
 * `left`, `right`, `morph`; pattern — `lanes`, `accents`, `tempo`, `swing` (older items: `grid`
 * instead of `lanes`); snapshot — the Studio snapshot.
 */
export interface LibraryItem<Data = unknown> {
  id: string;
  name: string;
  type: LibraryItemType;
  tags: string[];
  favorite: boolean;
  createdAt: number;
  modifiedAt: number;
  /** The restore operation that brought the item back from the Recycle Bin. */
  restoredBy?: string;
  data: Data;
}

export interface NewLibraryItem<Data> {
  name: string;
  type: LibraryItemType;
  data: Data;
  tags?: readonly string[];
}

const UNTITLED = "Untitled";

/** A random UUID, or "id-{ms}-{random}" where the web view cannot make one. */
export function newItemId(): string {
  try {
    if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  } catch {
    /* not offered here: fall back below */
  }
  return `id-${Date.now()}-${Math.random().toString(36).slice(2, 10)}`;
}

/** A new item, made now: its name trimmed ("Untitled" when nothing is left), not a favourite. */
export function makeLibraryItem<Data>({ name, type, data, tags = [] }: NewLibraryItem<Data>): LibraryItem<Data> {
  const now = Date.now();
  return {
    id: newItemId(),
    name: name.trim() || UNTITLED,
    type,
    tags: [...tags],
    favorite: false,
    createdAt: now,
    modifiedAt: now,
    data,
  };
}
