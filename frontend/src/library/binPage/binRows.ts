import { kindById, type AppItemEntry, type Op, type RecycleEntry } from "../client";
import { shownName } from "../bin";
import { expiryText } from "./expiry";

// What the bin page lists: the app items of the kinds it knows (PO-33 kinds only while the PO-33
// pages are on), newest deletion first, each with where it came from, where it goes back to and
// when it expires.

export interface BinRow {
  entry: AppItemEntry;
  name: string;
  typeLabel: string;
  from: string;
  restoresTo: string;
  expiry: string;
  pinned: boolean;
  /** An unfinished operation still needs the entry. */
  held: boolean;
  /** That operation is a restore of this entry. */
  unfinishedRestore: boolean;
  bytes: number;
}

export interface RowContext {
  now: number;
  po33PagesOn: boolean;
  /** Where an entry came from and goes back to, by its app store. */
  placeOf: (entry: AppItemEntry) => string;
}

function shown(entry: RecycleEntry, po33PagesOn: boolean): entry is AppItemEntry {
  if (entry.type !== "app-item") return false;
  const kind = kindById(entry.kind);
  return kind !== undefined && (po33PagesOn || !kind.po33);
}

const newestFirst = (a: RecycleEntry, b: RecycleEntry) => b.deletedAt - a.deletedAt || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

export function binRows(entries: readonly RecycleEntry[], unsettled: readonly Op[], context: RowContext): BinRow[] {
  const holding = new Map<string, Op[]>();
  for (const op of unsettled) {
    for (const id of [op.entryId, op.recoveryEntryId]) if (id) holding.set(id, [...(holding.get(id) ?? []), op]);
  }
  return entries
    .filter((entry) => shown(entry, context.po33PagesOn))
    .sort(newestFirst)
    .map((entry) => {
      const ops = holding.get(entry.id) ?? [];
      const place = context.placeOf(entry);
      return {
        entry,
        name: shownName(entry),
        typeLabel: kindById(entry.kind)!.label,
        from: `From ${place}`,
        restoresTo: `Restores to ${place}`,
        expiry: expiryText(entry, context.now, ops.length > 0),
        pinned: entry.pinned,
        held: ops.length > 0,
        unfinishedRestore: ops.some((op) => op.kind === "app-restore"),
        bytes: entry.item.members.reduce((sum, member) => sum + member.bytes, 0),
      };
    });
}

/** Empty Bin deletes exactly the shown entries that are not pinned, and counts those. */
export function emptyBinIds(rows: readonly BinRow[]): string[] {
  return rows.filter((row) => !row.pinned).map((row) => row.entry.id);
}
