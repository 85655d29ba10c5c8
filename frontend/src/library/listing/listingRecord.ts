import { get, put } from "../../storage";
import { summaryOf, type ItemSummary } from "../page/itemSummary";

// The list's own record of the library, kept in "library-meta": the summary of every item and
// the ids of stored records the list does not show. Reading it is quick where reading the items
// themselves (kits above all) takes seconds for a large library.

const KEY = "listing";
const VERSION = 1;

export interface Listing {
  readonly items: readonly ItemSummary[];
  readonly hidden: readonly string[];
}

/** The stored listing, or null when there is none yet or it is not one this version wrote. */
export async function readListing(): Promise<Listing | null> {
  const stored = (await get("library-meta", KEY)) as { version?: unknown; items?: unknown; hidden?: unknown } | undefined;
  if (stored?.version !== VERSION || !Array.isArray(stored.items) || !Array.isArray(stored.hidden)) return null;
  return {
    items: stored.items.map(summaryOf).filter((summary): summary is ItemSummary => summary !== null),
    hidden: stored.hidden.filter((id): id is string => typeof id === "string"),
  };
}

export function writeListing(listing: Listing): Promise<void> {
  return put("library-meta", { version: VERSION, items: listing.items, hidden: listing.hidden }, KEY);
}
