import { afterEach, describe, expect, it } from "vitest";
import { useStorage, type KeyValueStorage } from "../../shell/prefs/storage";
import { listed } from "./itemSummary";
import { readSortChoice, sortItems, SORT_KEY, SORTS, writeSortChoice, type SortChoice } from "./sorting";

const item = (id: string, name: string, modifiedAt: number) => listed({ id, name, type: "kit", tags: [], favorite: false, createdAt: 0, modifiedAt });

const LIBRARY = [
  item("a", "kit 10", 300),
  item("b", "Éclair", 100),
  item("c", "Kit 9", 200),
  item("d", "eclair", 200),
  item("e", "Zap", 300),
];

const byLabel = (label: string) => SORTS.find((sort) => sort.label === label)!.choice;

describe("sorting the list", () => {
  it.each([
    // Equal times fall back to the name, equal names (ignoring case and accents) to the newest.
    ["Newest First", ["a", "e", "d", "c", "b"]],
    ["Oldest First", ["b", "d", "c", "a", "e"]],
    ["Name A to Z", ["d", "b", "c", "a", "e"]],
    ["Name Z to A", ["e", "a", "c", "d", "b"]],
  ])("%s", (label, expected) => {
    expect(sortItems(LIBRARY, byLabel(label)).map((i) => i.summary.id)).toEqual(expected);
  });
});

function memoryStorage(): KeyValueStorage & { values: Map<string, string> } {
  const values = new Map<string, string>();
  return { values, getItem: (k) => values.get(k) ?? null, setItem: (k, v) => void values.set(k, v), removeItem: (k) => void values.delete(k) };
}

afterEach(() => useStorage(undefined));

describe("the remembered sort", () => {
  it("is stored as its field and direction and read back", () => {
    const storage = memoryStorage();
    useStorage(storage);
    writeSortChoice(byLabel("Name Z to A"));
    expect(JSON.parse(storage.values.get(SORT_KEY)!)).toEqual({ field: "name", direction: "desc" });
    expect(readSortChoice()).toEqual({ field: "name", direction: "desc" });
  });

  it.each<[string | null, SortChoice]>([
    [null, { field: "modifiedAt", direction: "desc" }],
    ["not json", { field: "modifiedAt", direction: "desc" }],
    ['{"field":"size","direction":"asc"}', { field: "modifiedAt", direction: "desc" }],
    ['{"field":"name"}', { field: "modifiedAt", direction: "desc" }],
    ['{"field":"modifiedAt","direction":"asc"}', { field: "modifiedAt", direction: "asc" }],
  ])("stored as %j reads as %j", (stored, expected) => {
    const storage = memoryStorage();
    if (stored !== null) storage.values.set(SORT_KEY, stored);
    useStorage(storage);
    expect(readSortChoice()).toEqual(expected);
  });
});
