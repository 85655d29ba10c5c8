import { describe, expect, it } from "vitest";
import { filterItems, NO_FILTERS, tagsInUse, type ListFilters } from "./filters";
import { listed, type ItemSummary } from "./itemSummary";

const item = (id: string, name: string, type: ItemSummary["type"], tags: string[] = [], favorite = false) =>
  listed({ id, name, type, tags, favorite, createdAt: 1, modifiedAt: 1 });

const LIBRARY = [
  item("big-kick", "Big KICK", "voice"),
  item("tagged", "Boom", "kit", ["Kicks", "Dark"]),
  item("house", "House Kit", "kit", ["Demo"], true),
  item("groove", "Groove", "pattern", ["dark"]),
  item("whole", "Everything", "snapshot", [], true),
  item("snare", "Snare Crack", "voice", ["Bright"]),
];

const ids = (filters: Partial<ListFilters>) => filterItems(LIBRARY, { ...NO_FILTERS, ...filters }).map((i) => i.summary.id);

describe("the list's filters", () => {
  it.each<[string, Partial<ListFilters>, string[]]>([
    ["nothing chosen", {}, ["big-kick", "tagged", "house", "groove", "whole", "snare"]],
    ["a search in any case finds names and tags", { search: "kick" }, ["big-kick", "tagged"]],
    ["a search is trimmed", { search: "  HOUSE " }, ["house"]],
    ["a search inside a word", { search: "rac" }, ["snare"]],
    ["a search that finds nothing", { search: "zzz" }, []],
    ["kits", { type: "kit" }, ["tagged", "house"]],
    ["sounds", { type: "voice" }, ["big-kick", "snare"]],
    ["backups", { type: "snapshot" }, ["whole"]],
    ["favourites only", { favouritesOnly: true }, ["house", "whole"]],
    ["a tag, in any case", { tags: ["DARK"] }, ["tagged", "groove"]],
    ["every chosen tag must be there", { tags: ["dark", "kicks"] }, ["tagged"]],
    ["a tag is matched whole", { tags: ["kick"] }, []],
    ["all filters at once", { type: "kit", favouritesOnly: true, search: "kit", tags: ["demo"] }, ["house"]],
    ["type and search that exclude each other", { type: "pattern", search: "kick" }, []],
  ])("%s", (_, filters, expected) => expect(ids(filters)).toEqual(expected));

  it("lists each tag once, whatever its case, in name order", () => {
    expect(tagsInUse(LIBRARY)).toEqual(["Bright", "Dark", "Demo", "Kicks"]);
  });
});
