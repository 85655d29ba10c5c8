import { describe, expect, it } from "vitest";
import type { LibraryItem } from "../items";
import { duplicateOf, renamed, retagged, cleanTags, withFavourite } from "./itemChanges";

const ITEM: LibraryItem = { id: "k1", name: "Deep Kit", type: "kit", tags: ["Demo"], favorite: false, createdAt: 100, modifiedAt: 200, data: { names: ["Kick"] } };
const NOW = 5000;

describe("changing an item", () => {
  it.each([
    ["a new name", "  Deeper Kit ", "Deeper Kit", NOW],
    ["an empty name keeps the old one", "   ", "Deep Kit", 200],
    ["the same name changes nothing", "Deep Kit", "Deep Kit", 200],
  ])("renaming to %s", (_, typed, name, modifiedAt) => {
    expect(renamed(ITEM, typed, NOW)).toMatchObject({ name, modifiedAt });
  });

  it.each([
    [["Kick", " dark ", "", "Kick"], ["Kick", "dark"]],
    [["kick", "KICK", "Kick"], ["kick"]],
    [["  "], []],
    [["Big   Room", "lo-fi"], ["Big Room", "lo-fi"]],
  ])("tags typed as %j are %j", (typed, tags) => expect(cleanTags(typed)).toEqual(tags));

  it.each<[string, LibraryItem, number]>([
    ["new tags", retagged(ITEM, ["Demo", "Dark"], NOW), NOW],
    ["the same tags", retagged(ITEM, ["Demo"], NOW), 200],
    ["a favourite", withFavourite(ITEM, true, NOW), NOW],
    ["already not a favourite", withFavourite(ITEM, false, NOW), 200],
  ])("%s stamp the change time only when something changed", (_, next, modifiedAt) => {
    expect(next.modifiedAt).toBe(modifiedAt);
    expect(next === ITEM).toBe(modifiedAt === 200);
  });

  it("duplicates under a new id and times, named as a copy, never as restored", () => {
    const restored = { ...ITEM, restoredBy: "op-1", favorite: true };
    const copy = duplicateOf(restored, "k2", NOW);
    expect(copy).toEqual({ id: "k2", name: "Deep Kit copy", type: "kit", tags: ["Demo"], favorite: true, createdAt: NOW, modifiedAt: NOW, data: ITEM.data });
    expect(copy.tags).not.toBe(restored.tags);
  });
});
