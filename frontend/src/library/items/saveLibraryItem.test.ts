import "fake-indexeddb/auto";
import { describe, expect, it } from "vitest";
import { get } from "../../storage";
import { makeLibraryItem } from "./libraryItem";
import { saveLibraryItem } from "./saveLibraryItem";

describe("saving a library item", () => {
  it("puts the item into the library under its id", async () => {
    const item = makeLibraryItem({ name: "Pattern 3, 15 Dec 2026", type: "pattern", data: { tempo: 124, swing: 0 } });
    await saveLibraryItem(item);
    expect(await get("library", item.id)).toEqual(item);
  });

  it("rejects when the item cannot be stored", async () => {
    const item = makeLibraryItem({ name: "Broken", type: "voice", data: { morph: () => 0.5 } });
    await expect(saveLibraryItem(item)).rejects.toThrow(/^Couldn't put into "library": DataCloneError/);
    expect(await get("library", item.id)).toBeUndefined();
  });
});
