import "fake-indexeddb/auto";
import { describe, expect, it } from "vitest";
import { get, put } from "../../storage";
import { openLibraryClient } from "../client";
import { makeLibraryItem, type LibraryItem } from "../items";
import { FakeLibraryPlugin } from "../testing/fakeLibraryPlugin";
import { AppStores } from "./appStores";
import { shownName } from "./binName";
import { moveToBin } from "./moveToBin";
import { po32LibraryStore } from "./po32LibraryStore";
import { restoreFromBin } from "./restoreFromBin";

async function savedItem(name: string): Promise<LibraryItem> {
  const item = { ...makeLibraryItem({ name, type: "kit", data: { names: ["Kick"] }, tags: ["rock"] }), favorite: true };
  await put("library", item);
  return item;
}

async function client() {
  const plugin = new FakeLibraryPlugin();
  return { plugin, client: await openLibraryClient(plugin), stores: new AppStores([po32LibraryStore]) };
}

describe("the Library as a store of the bin", () => {
  it.each([["AC/DC Kit", "AC\u2215DC Kit"], ["Left\\Right", "Left\u29f5Right"], ["Big KICK", "Big KICK"]])(
    "deletes %j and restores it with its exact name",
    async (name, nameInBin) => {
      const { plugin, client: c, stores } = await client();
      const item = await savedItem(name);
      const { entry } = await moveToBin(c, po32LibraryStore, item);
      expect(await get("library", item.id)).toBeUndefined();
      expect(plugin.entries.get(entry.id)).toMatchObject({ name: nameInBin, kind: "po32.kit" });
      expect(shownName(entry)).toBe(name);

      const restored = await restoreFromBin(c, stores, entry, entry.undoToken);
      expect(restored).toMatchObject({ name, place: "Library", recordId: item.id });
      expect(await get("library", item.id)).toEqual({ ...item, restoredBy: expect.any(String) });
    },
  );

  it("restores beside a record made under the same id since, under a new id", async () => {
    const { client: c, stores } = await client();
    const item = await savedItem("Shared Id");
    const { entry } = await moveToBin(c, po32LibraryStore, item);
    const newcomer = { ...item, name: "Newcomer", modifiedAt: item.modifiedAt + 1 };
    await put("library", newcomer);

    const restored = await restoreFromBin(c, stores, entry, entry.undoToken);
    expect(restored.recordId).not.toBe(item.id);
    expect(await get("library", item.id)).toEqual(newcomer);
    expect(await get("library", restored.recordId)).toMatchObject({ name: "Shared Id", data: item.data });
  });

  it("writes over its own earlier write when the same restore writes again", async () => {
    const item = await savedItem("Twice");
    const { client: c } = await client();
    const { entry } = await moveToBin(c, po32LibraryStore, item);
    const members = new Map([["record", new TextEncoder().encode(JSON.stringify(item))]]);
    const first = await po32LibraryStore.writeBack(entry, members, "op-1");
    const second = await po32LibraryStore.writeBack(entry, members, "op-1");
    expect([first, second]).toEqual([item.id, item.id]);
  });
});
