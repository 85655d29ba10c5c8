import { notificationsStore } from "@mantine/notifications";
import { beforeEach, describe, expect, it } from "vitest";
import { AppStores, moveToBin } from "../bin";
import { openLibraryClient, type LibraryClient } from "../client";
import { FakeLibraryPlugin } from "../testing/fakeLibraryPlugin";
import { MemoryStore } from "../testing/memoryStore";
import { BinPageModel, type BinView } from "./binPageModel";

const DAY = 86_400_000;

beforeEach(() => notificationsStore.setState({ ...notificationsStore.getState(), notifications: [], queue: [] }));
const toasts = () => [...notificationsStore.getState().notifications, ...notificationsStore.getState().queue].map((n) => [n.title, n.message].filter(Boolean).join(" / "));

const origin = (recordId: string, appStore = "po32-library") => ({ appStore, recordId });
const record = (path = "record.json") => [{ path, role: "record", source: { staged: "" } }];

/** A bin as a long-used library holds it: what the page shows and what it must not touch. */
async function seededBin(plugin: FakeLibraryPlugin) {
  await plugin.invoke("register_kinds", { kinds: [{ id: "other.asset", label: "Asset", relocation: "keep-both" }] });
  const seed = (kind: string, name: string, recordId: string, daysAgo: number, pinned = false, appStore?: string) =>
    plugin.seedEntry({ kind, name, origin: origin(recordId, appStore), members: record(), metadata: { name }, deletedAt: plugin.now - daysAgo * DAY, pinned }, [new TextEncoder().encode(name)]);
  return {
    kick: await seed("po32.kit", "Big KICK", "k", 1),
    pinned: await seed("po32.sound", "Keeper", "s", 2, true),
    po33: await seed("po33.backup", "PO-33 Backup", "b", 3, false, "po33-backups"),
    asset: await seed("other.asset", "Someone Else's", "a", 4),
  };
}

async function openModel(plugin: FakeLibraryPlugin, po33PagesOn = false, open?: () => Promise<LibraryClient>) {
  const client = await openLibraryClient(plugin);
  const store = new MemoryStore("po32-library");
  const model = new BinPageModel(open ?? (async () => client), { stores: new AppStores([store]), po33PagesOn: () => po33PagesOn, now: () => plugin.now });
  model.start();
  const settled = async () => {
    for (let i = 0; i < 20 && model.getSnapshot().view.status === "opening"; i++) await new Promise((r) => setTimeout(r, 0));
    await new Promise((r) => setTimeout(r, 0));
    return model.getSnapshot().view;
  };
  return { model, client, store, settled };
}

const names = (view: BinView) => (view.status === "ready" ? view.rows.map((row) => row.name) : view.status);

describe("the Recycle Bin page", () => {
  it("lists the app items of known kinds, newest first, and PO-33 ones only with their pages on", async () => {
    const plugin = new FakeLibraryPlugin();
    await seededBin(plugin);
    expect(names(await (await openModel(plugin)).settled())).toEqual(["Big KICK", "Keeper"]);
    const withPo33 = await (await openModel(plugin, true)).settled();
    expect(names(withPo33)).toEqual(["Big KICK", "Keeper", "PO-33 Backup"]);
    expect(withPo33.status === "ready" && withPo33.rows[0]).toMatchObject({ typeLabel: "Kit", from: "From po32-library place", restoresTo: "Restores to po32-library place", expiry: "Expires in 29 days" });
  });

  it("empties only the shown, unpinned entries and counts from them", async () => {
    const plugin = new FakeLibraryPlugin();
    const { kick, pinned, po33, asset } = await seededBin(plugin);
    const { model, settled } = await openModel(plugin);
    await settled();
    const plan = model.emptyPlan();
    expect(plan).toEqual({ ids: [kick.id], pinned: 1 });
    await model.emptyBin(plan);
    expect([...plugin.entries.keys()].sort()).toEqual([pinned.id, po33.id, asset.id].sort());
    expect(toasts()).toEqual(["Deleted 1 item for good."]);
  });

  it("marks an entry an unfinished restore holds, and says why it can't be deleted yet", async () => {
    const plugin = new FakeLibraryPlugin();
    const store = new MemoryStore("po32-library").add({ id: "k", name: "Held Kit", modifiedAt: 1, body: "x" });
    const { entry } = await moveToBin(await openLibraryClient(plugin), store, store.records.get("k")!);
    await plugin.invoke("recycle_begin_app_restore", { entryId: entry.id });
    const { model, settled } = await openModel(plugin);
    const view = await settled();
    const row = view.status === "ready" ? view.rows[0] : undefined;
    expect(row).toMatchObject({ expiry: "Kept for an unfinished restore", held: true, unfinishedRestore: true });
    await model.deleteForGood(row!);
    expect(toasts()).toEqual(["I couldn’t delete “Held Kit” yet. / A restore that hasn’t finished still needs it. Try again once it has."]);
  });

  it("restores a row and reads the bin again", async () => {
    const plugin = new FakeLibraryPlugin();
    const { model, client, store, settled } = await openModel(plugin);
    store.add({ id: "k", name: "AC/DC Kit", modifiedAt: 1, body: "riffs" });
    await moveToBin(client, store, store.records.get("k")!);
    const view = await settled();
    expect(names(view)).toEqual(["AC/DC Kit"]);
    await model.restore(view.status === "ready" ? view.rows[0] : (undefined as never));
    expect(toasts()).toEqual(["Restored “AC/DC Kit”. / It’s back in po32-library place."]);
    expect(store.records.get("k")?.name).toBe("AC/DC Kit");
    expect(names(await settled())).toEqual([]);
  });

  it.each([
    ["the bin can't be opened", (plugin: FakeLibraryPlugin) => openModel(plugin, false, async () => Promise.reject(new Error("The Recycle Bin needs the desktop or mobile app."))), { status: "open-failed", error: "The Recycle Bin needs the desktop or mobile app." }],
    ["the bin can't be read", (plugin: FakeLibraryPlugin) => (plugin.failNext("recycle_list", "io", "io: unreadable"), openModel(plugin)), { status: "read-failed" }],
  ])("shows when %s", async (_, open, view) => {
    expect(await (await open(new FakeLibraryPlugin())).settled()).toEqual(view);
  });
});
