import "fake-indexeddb/auto";
import { describe, expect, it, vi } from "vitest";
import { factoryDocument, factoryView } from "../model/factory";
import { snapshotOf } from "../model/snapshot";
import { readSessionRecord, sessionRecordOf } from "./sessionRecord";

const usable = () => sessionRecordOf({ doc: factoryDocument(), view: factoryView() }, false, 1);

describe("reading the saved session", () => {
  it.each([
    ["nothing saved", undefined, "empty"],
    ["another version", { ...usable(), version: 2 }, "unusable"],
    ["no instruments", { ...usable(), snapshot: { ...usable().snapshot, instruments: undefined } }, "unusable"],
    ["no patterns", { ...usable(), snapshot: { ...usable().snapshot, patterns: "none" } }, "unusable"],
    ["not a record", "studio", "unusable"],
    ["a good record", usable(), "usable"],
  ])("%s is %s", (_name, value, kind) => {
    expect(readSessionRecord(value).kind).toBe(kind);
  });

  it("gives every view field out of range its default and keeps the ones in range", () => {
    const reading = readSessionRecord({ ...usable(), patternNumber: 17, selected: 3, morph: 2, velocity: 0, muted: [true], soloed: Array(16).fill(true), houseKitSeed: "pending" });
    expect(reading.kind).toBe("usable");
    if (reading.kind !== "usable") return;
    expect(reading.state.view).toEqual({ ...factoryView(), selected: 3, soloed: Array(16).fill(true) });
    expect(reading.houseKitPending).toBe(true);
  });

  it("keeps all 16 patterns in the record, so empty ones come back empty", () => {
    expect(usable().snapshot.patterns).toHaveLength(16);
    expect(snapshotOf(factoryDocument()).patterns.length).toBeLessThan(16);
  });
});

// The whole start-up on a fresh in-memory database per test (the modules hold the one Studio).
async function freshStudio(saved?: unknown) {
  vi.resetModules();
  globalThis.indexedDB = new (await import("fake-indexeddb")).IDBFactory();
  const storage = await import("../../storage");
  if (saved !== undefined) await storage.put("session", saved, "studio");
  const { studioReady } = await import("../studioApp");
  const app = await studioReady();
  return { app, storage };
}

const settle = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

describe("keeping the session", () => {
  it("puts an unusable record aside once, starts from the House Kit and then saves again", async () => {
    const broken = { version: 9, snapshot: "lost" };
    const { app, storage } = await freshStudio(broken);
    expect(app.store.getState().doc.voiceNames[0]).toBe("Kick");
    expect(app.autosave.getOff()).toBeNull();
    const copies = async () => (await storage.getAll("session")).filter((value) => JSON.stringify(value) === JSON.stringify(broken)).length;
    expect(await copies()).toBe(2); // the record and its one copy

    const { keepAside } = await import("./sessionKeeper");
    await keepAside();
    expect(await copies()).toBe(2);

    const { renameSound } = await import("../actions/sound");
    app.store.dispatch(renameSound, { index: 0, name: "Thump" });
    await settle(700);
    const saved = readSessionRecord(await storage.get("session", "studio"));
    expect(saved.kind === "usable" && saved.state.doc.voiceNames[0]).toBe("Thump");
    expect(await copies()).toBe(1); // the copy stays after the record is replaced
  });

  it("restores a saved session quietly and adds the House Kit to the library once", async () => {
    const record = { ...usable(), selected: 5, velocity: 90, houseKitSeed: "pending" };
    const { app, storage } = await freshStudio(record);
    expect(app.store.getState().view.selected).toBe(5);
    expect(app.store.getSnapshot().canUndo).toBe(false);
    await settle(700);
    expect(await storage.get("library-meta", "houseKit")).toBe("done");
    const items = await storage.getAll<{ id: string; name: string; type: string; tags: string[] }>("library");
    expect(items.map(({ id, name, type, tags }) => ({ id, name, type, tags }))).toEqual([{ id: "factory-house-kit", name: "House Kit", type: "kit", tags: ["Demo"] }]);
    const saved = await storage.get<{ houseKitSeed?: string }>("session", "studio");
    expect(saved?.houseKitSeed).toBeUndefined();
  });
});
