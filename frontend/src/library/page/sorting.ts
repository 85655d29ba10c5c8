import { readJson, writeJson } from "../../shell/prefs/storage";
import type { ListedItem } from "./itemSummary";

// The four orders of the list, and the one chosen, kept across runs.

export const SORT_KEY = "po32-library-sort";

export interface SortChoice {
  readonly field: "name" | "modifiedAt";
  readonly direction: "asc" | "desc";
}

export const SORTS: readonly { id: string; label: string; choice: SortChoice }[] = [
  { id: "newest", label: "Newest First", choice: { field: "modifiedAt", direction: "desc" } },
  { id: "oldest", label: "Oldest First", choice: { field: "modifiedAt", direction: "asc" } },
  { id: "name-asc", label: "Name A to Z", choice: { field: "name", direction: "asc" } },
  { id: "name-desc", label: "Name Z to A", choice: { field: "name", direction: "desc" } },
];

export const DEFAULT_SORT = SORTS[0];

/** The entry of SORTS for `choice`. */
export function sortOf(choice: SortChoice): (typeof SORTS)[number] {
  return SORTS.find((sort) => sort.choice.field === choice.field && sort.choice.direction === choice.direction) ?? DEFAULT_SORT;
}

/** The stored choice, or newest first when none is stored or it is not one of the four. */
export function readSortChoice(): SortChoice {
  const stored = readJson(SORT_KEY) as Partial<SortChoice> | null;
  const known = SORTS.find((sort) => sort.choice.field === stored?.field && sort.choice.direction === stored?.direction);
  return (known ?? DEFAULT_SORT).choice;
}

export function writeSortChoice(choice: SortChoice): void {
  writeJson(SORT_KEY, { field: choice.field, direction: choice.direction });
}

// Names compare without regard to case or accents, and numbers in them by value ("Kit 9"
// before "Kit 10").
const names = new Intl.Collator(undefined, { sensitivity: "base", numeric: true });

const byTime = (a: ListedItem, b: ListedItem) => a.summary.modifiedAt - b.summary.modifiedAt;
const byName = (a: ListedItem, b: ListedItem) => names.compare(a.summary.name, b.summary.name);
const newestFirst = (a: ListedItem, b: ListedItem) => byTime(b, a);
// Ties fall back to the other key in its usual order, then the id, so the order never depends
// on the order the items were read in.
const byId = (a: ListedItem, b: ListedItem) => (a.summary.id < b.summary.id ? -1 : a.summary.id > b.summary.id ? 1 : 0);

/** A new array of `items` in the order of `choice`. */
export function sortItems(items: readonly ListedItem[], choice: SortChoice): ListedItem[] {
  const sign = choice.direction === "asc" ? 1 : -1;
  const [first, tie] = choice.field === "name" ? [byName, newestFirst] : [byTime, byName];
  return [...items].sort((a, b) => sign * first(a, b) || tie(a, b) || byId(a, b));
}
