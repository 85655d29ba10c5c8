// The layout of the app's object database, in one place. Every store exists from version 1, so a
// page that starts using its store later never needs an upgrade (and never blocks on another
// window that still has the database open).

export const DATABASE_NAME = "po-voltane";
export const DATABASE_VERSION = 1;

/**
 * Each store with its key path, or null where the caller names the key on every write:
 * - "library": PO-32 library items, keyed by their own `id`.
 * - "library-meta": small flags of the library under fixed names (e.g. "houseKit").
 * - "session": the Studio session under "studio", and records kept aside under their own names.
 * - "po33-backups": saved PO-33 backup records, keyed by their own `id`.
 * - "po33-backup-data": a backup's data files where there is no file access, keyed by the
 *   caller's name for each file.
 * - "po33-kit": the PO-33 sample kit under "kit", with its sample data under their file names.
 * - "po33-pending-takes": unfinished PO-33 takes and their list, under their file names.
 */
export const STORES = {
  library: "id",
  "library-meta": null,
  session: null,
  "po33-backups": "id",
  "po33-backup-data": null,
  "po33-kit": null,
  "po33-pending-takes": null,
} as const;

export type StoreName = keyof typeof STORES;

/** Stores whose records carry their own key. */
export type InlineKeyStore = { [S in StoreName]: (typeof STORES)[S] extends string ? S : never }[StoreName];

/** Stores where every write names its key. */
export type OutOfLineKeyStore = Exclude<StoreName, InlineKeyStore>;

export const STORE_NAMES = Object.keys(STORES) as StoreName[];
