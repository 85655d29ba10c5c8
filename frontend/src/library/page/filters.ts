import type { LibraryItemType } from "../items";
import type { ListedItem } from "./itemSummary";

// Which items the list shows: by type, by tags (every chosen tag), favourites only, and a search
// that finds the text in the name or in any tag, ignoring case.

export type TypeFilter = "all" | LibraryItemType;

export const TYPE_FILTERS: readonly { value: TypeFilter; label: string }[] = [
  { value: "all", label: "All Types" },
  { value: "kit", label: "Kits" },
  { value: "voice", label: "Sounds" },
  { value: "pattern", label: "Patterns" },
  { value: "snapshot", label: "Backups" },
];

export interface ListFilters {
  readonly type: TypeFilter;
  readonly tags: readonly string[];
  readonly favouritesOnly: boolean;
  readonly search: string;
}

export const NO_FILTERS: ListFilters = { type: "all", tags: [], favouritesOnly: false, search: "" };

export function isFiltered(filters: ListFilters): boolean {
  return filters.type !== "all" || filters.tags.length > 0 || filters.favouritesOnly || filters.search.trim() !== "";
}

/** A test for one item, with the filters' own texts lower-cased once. */
function matcher(filters: ListFilters): (item: ListedItem) => boolean {
  const search = filters.search.trim().toLowerCase();
  const tags = filters.tags.map((tag) => tag.toLowerCase());
  return ({ summary, nameKey, tagKeys }) =>
    (filters.type === "all" || summary.type === filters.type) &&
    (!filters.favouritesOnly || summary.favorite) &&
    tags.every((tag) => tagKeys.includes(tag)) &&
    (search === "" || nameKey.includes(search) || tagKeys.some((tag) => tag.includes(search)));
}

/** The items of `items` that pass `filters`, in the order given. */
export function filterItems(items: readonly ListedItem[], filters: ListFilters): readonly ListedItem[] {
  return isFiltered(filters) ? items.filter(matcher(filters)) : items;
}

/** Every tag in use, once each whatever its case (the first spelling met), in name order. */
export function tagsInUse(items: readonly ListedItem[]): string[] {
  const seen = new Map<string, string>();
  for (const { summary, tagKeys } of items) {
    tagKeys.forEach((key, i) => {
      if (!seen.has(key)) seen.set(key, summary.tags[i]);
    });
  }
  return [...seen.values()].sort((a, b) => a.localeCompare(b, undefined, { sensitivity: "base" }));
}
