// Bringing the list's own record of the library up to date with the ids the store holds: ids it
// has never seen are read, ids gone from the store leave the list. Ids the list changed itself
// while the store was being read are left as the list has them, since the store's answer may
// predate the change.

export interface ListingDiff {
  /** Stored ids the list knows nothing of: their records must be read. */
  readonly unseen: readonly string[];
  /** Ids the list knows that the store no longer holds. */
  readonly gone: readonly string[];
}

export function listingDiff(known: ReadonlySet<string>, stored: readonly string[], changedMeanwhile: ReadonlySet<string> = new Set()): ListingDiff {
  const storedSet = new Set(stored);
  return {
    unseen: stored.filter((id) => !known.has(id) && !changedMeanwhile.has(id)),
    gone: [...known].filter((id) => !storedSet.has(id) && !changedMeanwhile.has(id)),
  };
}
