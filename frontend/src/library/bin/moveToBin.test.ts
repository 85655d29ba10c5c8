import { describe, expect, it } from "vitest";
import { openLibraryClient } from "../client";
import { FakeLibraryPlugin } from "../testing/fakeLibraryPlugin";
import { MemoryStore } from "../testing/memoryStore";
import { AppStores } from "./appStores";
import { moveToBin } from "./moveToBin";
import { restoreFromBin } from "./restoreFromBin";

const kick = { id: "kit-1", name: "Big KICK", modifiedAt: 100, body: "sixteen sounds" };

async function setUp() {
  const plugin = new FakeLibraryPlugin();
  const client = await openLibraryClient(plugin);
  const store = new MemoryStore("po32-library").add(kick);
  return { plugin, client, store, stores: new AppStores([store]) };
}

describe("moving a record to the bin", () => {
  it("removes the record only after the bin holds it, and undo brings it back as it was", async () => {
    const { plugin, client, store, stores } = await setUp();
    const { entry, name } = await moveToBin(client, store, kick);
    expect(name).toBe("Big KICK");
    expect(store.records.has("kit-1")).toBe(false);
    expect(entry.item.origin).toEqual({ appStore: "po32-library", recordId: "kit-1" });
    expect(plugin.calls.map((c) => c.command)).toEqual(["register_kinds", "stage_bytes", "recycle_put_app_item"]);

    const restored = await restoreFromBin(client, stores, entry, entry.undoToken);
    expect(restored).toEqual({ name: "Big KICK", place: "po32-library place", recordId: "kit-1" });
    expect(store.records.get("kit-1")).toEqual({ ...kick, restoredBy: expect.any(String) });
    expect(plugin.entries.size).toBe(0);
  });

  it("leaves the record alone when the bin refuses it", async () => {
    const { plugin, client, store } = await setUp();
    plugin.failNext("recycle_put_app_item", "io", "io: disk full");
    await expect(moveToBin(client, store, kick)).rejects.toThrow("io: disk full");
    expect(store.records.get("kit-1")).toEqual(kick);
  });

  it("counts a failed removal as a failed delete and takes the entry back out of the bin", async () => {
    const { plugin, client, store } = await setUp();
    store.failRemovals = true;
    await expect(moveToBin(client, store, kick)).rejects.toThrow("couldn't remove kit-1 from po32-library: the store is read-only");
    expect(store.records.get("kit-1")).toEqual(kick);
    expect(plugin.entries.size).toBe(0);
  });
});
