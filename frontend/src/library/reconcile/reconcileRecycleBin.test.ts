import { beforeEach, describe, expect, it } from "vitest";
import { sessionLog } from "../../shell/log";
import { AppStores, moveToBin, putInBin, restoreFromBin } from "../bin";
import { openLibraryClient, type AppItemEntry, type LegacyResult } from "../client";
import { FakeLibraryPlugin } from "../testing/fakeLibraryPlugin";
import { MemoryStore, type MemoryRecord } from "../testing/memoryStore";
import { reconcileRecycleBin } from "./reconcileRecycleBin";

const DAY = 86_400_000;
let logged = 0;
beforeEach(() => {
  logged = sessionLog.list().length;
});
const newLines = () => sessionLog.list().slice(logged).map((entry) => entry.message);

async function setUp(records: MemoryRecord[] = []) {
  const plugin = new FakeLibraryPlugin();
  const client = await openLibraryClient(plugin);
  const store = new MemoryStore("po33-kit-slots").add(...records);
  return { plugin, client, store };
}

describe("bringing older deleted items across", () => {
  it("imports them with their deletion times, removes them locally and purges the expired", async () => {
    const { plugin, client, store } = await setUp();
    const ago = (days: number) => plugin.now - days * DAY;
    store.add(
      { id: "a", name: "AC/DC Kit", modifiedAt: 1, body: "a", deletedAt: ago(29.5) },
      { id: "b", name: "Older", modifiedAt: 1, body: "b", deletedAt: ago(28.2) },
      { id: "c", name: "Expired", modifiedAt: 1, body: "c", deletedAt: ago(31) },
      { id: "d", name: "No Time", modifiedAt: 1, body: "d", deletedAt: "yesterday" },
      { id: "e", name: "Live", modifiedAt: 1, body: "e" },
    );
    expect(await reconcileRecycleBin(client, [store])).toEqual({ broughtAcross: 3, purged: 1 });
    expect([...store.records.keys()]).toEqual(["e"]);
    expect([...plugin.entries.values()].map((e) => [e.name, e.legacyKey, e.deletedAt])).toEqual([
      ["AC\u2215DC Kit", "po33-kit-slots/a", ago(29.5)],
      ["Older", "po33-kit-slots/b", ago(28.2)],
    ]);
    expect(store.legacyClearedCount).toBe(1);
  });

  it("sends them in batches of 20", async () => {
    const { plugin, client, store } = await setUp();
    for (let i = 0; i < 45; i++) store.add({ id: `k${i}`, name: `Kit ${i}`, modifiedAt: 1, body: String(i), deletedAt: plugin.now - DAY });
    await reconcileRecycleBin(client, [store]);
    expect(plugin.calls.filter((c) => c.command === "recycle_import_legacy").map((c) => (c.args.entries as unknown[]).length)).toEqual([20, 20, 5]);
  });

  it("keeps what the bin refused for the next launch and says so", async () => {
    const { plugin, client, store } = await setUp([{ id: "x", name: "Fine", modifiedAt: 1, body: "x", deletedAt: 1_799_000_000_000 }]);
    const retired = new MemoryStore("retired-store", "retired.kind").add({ id: "y", name: "Gone Kind", modifiedAt: 1, body: "y", deletedAt: 1_799_000_000_000 });
    await reconcileRecycleBin(client, [store, retired]);
    expect([store.records.size, retired.records.size, plugin.entries.size]).toEqual([0, 1, 1]);
    expect(newLines()).toContain("1 old Recently Deleted item(s) kept for the next launch: “Gone Kind” (unknown kind: retired.kind)");
    expect([store.legacyClearedCount, retired.legacyClearedCount]).toEqual([1, 0]);
  });

  it("stops when the results come back out of order", async () => {
    const { plugin, store } = await setUp([
      { id: "p", name: "P", modifiedAt: 1, body: "p", deletedAt: 1_799_000_000_000 },
      { id: "q", name: "Q", modifiedAt: 1, body: "q", deletedAt: 1_799_000_000_000 },
    ]);
    const reversing = {
      invoke: async (command: string, args?: Record<string, unknown>) => {
        const reply = await plugin.invoke(command, args);
        return command.endsWith("recycle_import_legacy") ? [...(reply as LegacyResult[])].reverse() : reply;
      },
      invokeRaw: plugin.invokeRaw.bind(plugin),
    };
    await reconcileRecycleBin(await openLibraryClient(reversing), [store]);
    expect(store.records.size).toBe(2);
    expect(newLines()).toContain("Recycle Bin recovery failed for po33-kit-slots: legacy import results are out of order at po33-kit-slots/p");
  });
});

describe("settling what a crash left between the bin and a store", () => {
  // A deletion that reached the bin and stopped before the record was removed.
  async function deletionStoppedBeforeRemoval(record: MemoryRecord) {
    const setup = await setUp([record]);
    const entry = await putInBin(setup.client, setup.store, await setup.store.binnedCopy(record));
    return { ...setup, entry };
  }

  it.each([
    { label: "the record deleted", inSlot: (r: MemoryRecord, deletedAt: number) => ({ ...r, modifiedAt: deletedAt - 5000 }), kept: false },
    { label: "the same record, stamped after the deletion by a clock that ran backwards", inSlot: (r: MemoryRecord) => r, kept: false },
    { label: "a newer sound put in the same slot", inSlot: (r: MemoryRecord, deletedAt: number) => ({ id: r.id, name: "New Clap", modifiedAt: deletedAt + 60_000, body: "clap" }), kept: true },
    { label: "the record edited after its removal failed", inSlot: (r: MemoryRecord, deletedAt: number) => ({ ...r, body: "edited", modifiedAt: deletedAt + 1 }), kept: true },
  ])("with $label in the slot, a stopped deletion keeps the record: $kept", async ({ inSlot, kept }) => {
    const original = { id: "slot-3", name: "Old Kick", modifiedAt: 1_800_000_000_500, body: "kick" };
    const { plugin, client, store, entry } = await deletionStoppedBeforeRemoval(original);
    const now = inSlot(original, entry.deletedAt);
    store.add(now);
    await reconcileRecycleBin(client, [store]);
    expect(store.records.get("slot-3")).toEqual(kept ? now : undefined);
    expect(plugin.entries.has(entry.id)).toBe(true);
    if (kept) expect(newLines()).toContain("Recycle Bin kept “Old Kick” in po33-kit-slots place and in the bin: the record there changed after the deletion");
  });

  async function restoreStoppedAfterWriting() {
    const record = { id: "kit-9", name: "Big KICK", modifiedAt: 10, body: "kick" };
    const setup = await setUp([record]);
    const { entry } = await moveToBin(setup.client, setup.store, record);
    setup.plugin.failNext("recycle_finish_app_restore", "fault", "injected fault at drop-entry");
    await expect(restoreFromBin(setup.client, new AppStores([setup.store]), entry)).rejects.toThrow();
    setup.plugin.reopen();
    return { ...setup, entry };
  }

  it("takes an entry whose restore stopped after writing out of the bin, without a second copy", async () => {
    const { plugin, client, store, entry } = await restoreStoppedAfterWriting();
    await reconcileRecycleBin(client, [store]);
    expect(plugin.entries.has(entry.id)).toBe(false);
    expect([...store.records.values()].map((r) => r.name)).toEqual(["Big KICK"]);
    expect(newLines()).toContain("Recycle Bin: finished restoring “Big KICK” to po33-kit-slots place");
  });

  it("leaves an entry whose stopped restore wrote nothing in the bin", async () => {
    const { plugin, client, store, entry } = await restoreStoppedAfterWriting();
    store.records.clear();
    await reconcileRecycleBin(client, [store]);
    expect(plugin.entries.get(entry.id)).toMatchObject({ name: "Big KICK" } satisfies Partial<AppItemEntry>);
  });

  it("skips this launch's recovery when another process holds the library, and still purges", async () => {
    const { plugin, client, store } = await setUp();
    plugin.failNext("journal_list", "locked", "the library is open in another process");
    expect(await reconcileRecycleBin(client, [store])).toEqual({ broughtAcross: 0, purged: 0 });
    expect(newLines()).toContain("Recycle Bin recovery skipped for po33-kit-slots: the library is open in another process");
    expect(plugin.calls.at(-1)?.command).toBe("purge_expired");
  });
});
