import type { AppItemEntry } from "../client";

// A store of the app's own records whose items go to the Recycle Bin when deleted and come back
// from it: the Library's items, saved PO-33 backups, PO-33 kit slots. The bin protocols work on
// this interface only, so every store deletes, restores and reconciles the same way.

export interface BinnedMember {
  path: string;
  role: string;
  bytes: Uint8Array;
}

/** What the bin keeps of a record. */
export interface BinnedCopy {
  recordId: string;
  kind: string;
  /** The record's own name, exactly as the user gave it. */
  name: string;
  members: BinnedMember[];
}

/** A record that an older version of the app marked deleted instead of handing it to the bin. */
export interface LegacyItem<R> {
  record: R;
  /** When it was deleted; undefined when the record holds no usable time. */
  deletedAt: number | undefined;
}

export interface AppStore<R = unknown> {
  /** The store's name in the bin's records ("po32-library"). */
  readonly name: string;
  /** The roles a write-back cannot do without. */
  readonly requiredRoles: readonly string[];
  /** Where an entry of this store came from and goes back to, as the bin shows it ("Library"). */
  place(entry: AppItemEntry): string;
  binnedCopy(record: R): Promise<BinnedCopy>;
  read(recordId: string): Promise<R | undefined>;
  remove(recordId: string): Promise<void>;
  /** When the record last changed (ms). */
  modifiedAt(record: R): number;
  /**
   * Writes an entry's members back as a record, marked as written by restore `opId`; resolves
   * with the record id it used. Rejects with a UserFacingError when there is no room for it.
   */
  writeBack(entry: AppItemEntry, members: ReadonlyMap<string, Uint8Array>, opId: string): Promise<string>;
  /** The record that restore `opId` wrote, if the store holds one. */
  restoredBy(opId: string): Promise<R | undefined>;
  /** Records the older storage marked deleted; empty once they have all been brought across. */
  legacyItems(): Promise<LegacyItem<R>[]>;
  /** Notes that `legacyItems` found nothing left, so later launches need not look again. */
  legacyCleared(): Promise<void>;
}
