import { describe, expect, it } from "vitest";
import { openLibraryClient } from "../client";
import { FakeLibraryPlugin } from "../testing/fakeLibraryPlugin";
import { MemoryStore } from "../testing/memoryStore";
import { AppStores } from "./appStores";
import { moveToBin } from "./moveToBin";
import { restoreFromBin, UNFINISHED_RESTORE } from "./restoreFromBin";

const snare = { id: "kit-2", name: "Snare Kit", modifiedAt: 100, body: "snares" };

async function binned() {
  const plugin = new FakeLibraryPlugin();
  const client = await openLibraryClient(plugin);
  const store = new MemoryStore("po32-library").add(snare);
  const { entry } = await moveToBin(client, store, snare);
  return { plugin, client, store, entry, stores: new AppStores([store]) };
}

const restoreOps = (plugin: FakeLibraryPlugin) => [...plugin.ops.values()].filter((op) => op.kind === "app-restore");

describe("restoring from the bin", () => {
  it("cancels the restore when the write-back fails, so the entry stays in the bin", async () => {
    const { plugin, client, store, entry, stores } = await binned();
    store.failWrites = true;
    await expect(restoreFromBin(client, stores, entry)).rejects.toThrow("the store is full");
    expect(plugin.entries.has(entry.id)).toBe(true);
    expect(restoreOps(plugin)).toMatchObject([{ state: "interrupted", error: "the store is full" }]);
    expect(store.records.size).toBe(0);
  });

  it("leaves a restore whose record landed open when the library can't finish it", async () => {
    const { plugin, client, store, entry, stores } = await binned();
    plugin.failNext("recycle_finish_app_restore", "io", "io: disk full");
    await expect(restoreFromBin(client, stores, entry)).rejects.toThrow(UNFINISHED_RESTORE);
    const [op] = restoreOps(plugin);
    expect(op.state).toBe("writing");
    expect(store.records.get("kit-2")?.restoredBy).toBe(op.id);
  });

  it("fails on an entry without the record it needs", async () => {
    const { plugin, client, entry, stores } = await binned();
    const withoutRecord = { ...entry, item: { ...entry.item, members: entry.item.members.map((m) => ({ ...m, role: "raw-body" })) } };
    await expect(restoreFromBin(client, stores, withoutRecord)).rejects.toThrow("Snare Kit has no record in the Recycle Bin");
    expect(restoreOps(plugin)).toMatchObject([{ state: "interrupted" }]);
  });

  it("refuses an entry whose store this app doesn't have, before touching the library", async () => {
    const { plugin, client, entry } = await binned();
    const calls = plugin.calls.length;
    await expect(restoreFromBin(client, new AppStores(), entry)).rejects.toThrow("Nothing in this app restores Snare Kit.");
    expect(plugin.calls.length).toBe(calls);
  });
});
