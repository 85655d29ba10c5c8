import { describe, expect, it } from "vitest";
import { AppStores, moveToBin, putInBin, restoreFromBin } from "../../../library/bin";
import { openLibraryClient } from "../../../library/client";
import { reconcileRecycleBin } from "../../../library/reconcile/reconcileRecycleBin";
import { FakeLibraryPlugin } from "../../../library/testing/fakeLibraryPlugin";
import { applyKitAction } from "./kitActions";
import { ALL_SLOTS_FULL, kitBinStore, type KitSlotRecord } from "./kitBinStore";
import { KitRepository } from "./kitRepository";
import type { SlotSource } from "./slot";

function memoryKit() {
  let record: unknown;
  const files = new Map<string, Uint8Array>();
  return new KitRepository({
    readRecord: async () => record,
    writeRecord: async (next) => void (record = structuredClone(next)),
    files: { write: async (n, b) => void files.set(n, b.slice()), read: async (n) => files.get(n) ?? null, remove: async (n) => void files.delete(n) },
  });
}

const sound = (id: string, name: string): SlotSource => ({ id, name, sampleRate: 48000, samples: Float32Array.from([0.25, -0.5, id.length / 10]) });

async function setUp(puts: { slot: number; source: SlotSource }[], modifiedAt = 1000) {
  const plugin = new FakeLibraryPlugin();
  const client = await openLibraryClient(plugin);
  const kit = memoryKit();
  for (const put of puts) await kit.change((slots) => applyKitAction(slots, { type: "put-sound", ...put }, modifiedAt));
  const store = kitBinStore(() => kit);
  return { plugin, client, kit, store, stores: new AppStores([store]) };
}

const slotHolding = (kit: KitRepository, id: string) => kit.current().find((slot) => slot.source?.id === id);

describe("kit slots in the Recycle Bin", () => {
  it("clears the slot only once the bin holds the sound, and Undo puts it back whole", async () => {
    const { client, kit, store, stores } = await setUp([{ slot: 4, source: sound("kick-1", "Kick") }]);
    await kit.change((slots) => applyKitAction(slots, { type: "edit", slot: 4, edits: { reverse: true } }, 1500));
    const { entry, name } = await moveToBin(client, store, slotHolding(kit, "kick-1") as KitSlotRecord);
    expect(name).toBe("Kick");
    expect(entry.kind).toBe("po33.sound");
    expect(entry.item.origin).toEqual({ appStore: "po33-kit-slots", recordId: "kick-1" });
    expect(entry.item.members.map((m) => m.path)).toEqual(["slot.json", "slot-4-kick-1.f32"]);
    expect(kit.current()[3].source).toBeNull();

    const restored = await restoreFromBin(client, stores, entry, entry.undoToken);
    expect(restored).toMatchObject({ place: "PO-33 Samples, Slot 4", recordId: "kick-1" });
    const back = kit.current()[3];
    expect(Array.from(back.source!.samples)).toEqual(Array.from(sound("kick-1", "Kick").samples));
    expect(back.edits.reverse).toBe(true);
  });

  it("restores into a free slot of the same kind when its own is taken, else any, else refuses", async () => {
    const drums = Array.from({ length: 8 }, (_, k) => ({ slot: 9 + k, source: sound(`d${k}`, `Drum ${k}`) }));
    const { client, kit, store, stores } = await setUp(drums);
    const { entry } = await moveToBin(client, store, slotHolding(kit, "d2") as KitSlotRecord);
    await kit.change((slots) => applyKitAction(slots, { type: "put-sound", slot: 11, source: sound("new", "New") }, 2000));
    const restored = await restoreFromBin(client, stores, entry);
    // Every drum slot is taken, so it goes to the first free slot, and says so.
    expect(slotHolding(kit, "d2")?.slot).toBe(1);
    expect(restored.place).toBe("PO-33 Samples, Slot 1");

    const { entry: again } = await moveToBin(client, store, slotHolding(kit, "d2") as KitSlotRecord);
    for (let slot = 1; slot <= 8; slot++) await kit.change((slots) => applyKitAction(slots, { type: "put-sound", slot, source: sound(`m${slot}`, "M") }, 3000));
    await expect(restoreFromBin(client, stores, again)).rejects.toThrow(ALL_SLOTS_FULL);
  });

  it("never clears a newer sound in the same slot when it settles an old deletion at start-up", async () => {
    // The plugin's clock runs ahead of the kit's, so the new sound looks older than the deletion:
    // only the sound's own id tells them apart.
    const { plugin, client, kit, store } = await setUp([{ slot: 6, source: sound("old", "Old Kick") }]);
    const copy = await store.binnedCopy(slotHolding(kit, "old") as KitSlotRecord);
    await putInBin(client, store, copy);
    // The deletion stopped here, before the slot was cleared; later the user put a new sound in.
    await kit.change((slots) => applyKitAction(slots, { type: "put-sound", slot: 6, source: sound("new", "New Clap") }, 1200));
    await reconcileRecycleBin(client, [store]);
    expect(kit.current()[5].source?.name).toBe("New Clap");
    expect(plugin.entries.size).toBe(1);
  });

  it("finishes a deletion that stopped before the slot was cleared", async () => {
    const { client, kit, store } = await setUp([{ slot: 6, source: sound("old", "Old Kick") }]);
    await putInBin(client, store, await store.binnedCopy(slotHolding(kit, "old") as KitSlotRecord));
    await reconcileRecycleBin(client, [store]);
    expect(kit.current()[5].source).toBeNull();
  });
});
