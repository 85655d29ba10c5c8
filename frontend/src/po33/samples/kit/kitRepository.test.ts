import { describe, expect, it } from "vitest";
import { applyKitAction } from "./kitActions";
import { droppedText, kitRecord, readKitRecord, type KitRecord } from "./kitRecord";
import { KitRepository, type KitStorage } from "./kitRepository";
import type { SlotSource } from "./slot";

/** Storage in memory, with the files as bytes by name. */
function memoryStorage(record?: unknown) {
  const files = new Map<string, Uint8Array>();
  let stored = record;
  const storage: KitStorage = {
    readRecord: async () => stored,
    writeRecord: async (next: KitRecord) => void (stored = structuredClone(next)),
    files: {
      write: async (name, bytes) => void files.set(name, bytes.slice()),
      read: async (name) => files.get(name) ?? null,
      remove: async (name) => void files.delete(name),
    },
  };
  return { storage, files, record: () => stored };
}

const source = (id: string, samples: number[], name = "Clap"): SlotSource => ({ id, name, sampleRate: 44100, samples: Float32Array.from(samples) });

async function kitWith(storage: KitStorage, ...puts: { slot: number; source: SlotSource }[]) {
  const kit = new KitRepository(storage);
  await kit.load();
  for (const put of puts) await kit.change((slots) => applyKitAction(slots, { type: "put-sound", ...put }, 1000));
  return kit;
}

describe("the kept kit", () => {
  it("survives a restart: record version 2, one raw float file per sound, edits and all", async () => {
    const m = memoryStorage();
    const first = await kitWith(m.storage, { slot: 3, source: source("a1", [0.5, -0.25]) }, { slot: 10, source: source("b2", [1]) });
    await first.change((slots) => applyKitAction(slots, { type: "edit", slot: 3, edits: { fadeInMs: 5000, reverse: true } }, 2000));
    expect([...m.files.keys()].sort()).toEqual(["slot-10-b2.f32", "slot-3-a1.f32"]);
    expect(m.files.get("slot-3-a1.f32")).toHaveLength(8);
    expect((m.record() as KitRecord).version).toBe(2);

    const again = new KitRepository(m.storage);
    expect(await again.load()).toEqual({ dropped: [], unreadable: false });
    const slot3 = again.current()[2];
    expect(Array.from(slot3.source!.samples)).toEqual([0.5, -0.25]);
    expect(slot3.edits).toMatchObject({ fadeInMs: 2000, reverse: true });
    expect(slot3.modifiedAt).toBe(2000);
    expect(again.current()[9].edits.fadeOutMs).toBe(5);
  });

  it("removes a replaced sound's file only after the record no longer names it", async () => {
    const m = memoryStorage();
    const kit = await kitWith(m.storage, { slot: 1, source: source("old", [1]) });
    await kit.change((slots) => applyKitAction(slots, { type: "put-sound", slot: 1, source: source("new", [2, 3]) }, 3000));
    expect([...m.files.keys()]).toEqual(["slot-1-new.f32"]);
    await kit.change((slots) => applyKitAction(slots, { type: "clear", slot: 1 }, 4000));
    expect(m.files.size).toBe(0);
  });

  it("keeps the kit as it was when the record can't be written", async () => {
    const m = memoryStorage();
    const kit = await kitWith(m.storage, { slot: 2, source: source("a", [1]) });
    m.storage.writeRecord = async () => Promise.reject(new Error("quota"));
    await expect(kit.change((slots) => applyKitAction(slots, { type: "clear", slot: 2 }, 9))).rejects.toThrow("quota");
    expect(kit.current()[1].source?.id).toBe("a");
    expect(m.files.has("slot-2-a.f32")).toBe(true);
  });

  it.each([
    { what: "a file of the wrong size", spoil: (files: Map<string, Uint8Array>) => files.set("slot-3-a1.f32", new Uint8Array(7)) },
    { what: "a missing file", spoil: (files: Map<string, Uint8Array>) => files.delete("slot-3-a1.f32") },
  ])("drops a sound with $what and says so, keeping the others", async ({ spoil }) => {
    const m = memoryStorage();
    await kitWith(m.storage, { slot: 3, source: source("a1", [0.5, -0.25]) }, { slot: 4, source: source("b", [0.1]) });
    spoil(m.files);
    const again = new KitRepository(m.storage);
    const loaded = await again.load();
    expect(loaded.dropped).toEqual([{ slot: 3, name: "Clap" }]);
    expect(again.current()[2].source).toBeNull();
    expect(again.current()[3].source?.id).toBe("b");
    expect(droppedText(loaded.dropped)).toBe("I couldn't read the saved sound in slot 3 (“Clap”), so that slot is empty now. Import or record it again.");
  });

  it("reads a damaged record field by field and refuses what isn't a version 2 kit", () => {
    expect(readKitRecord({ version: 1, slots: [] })).toBeNull();
    expect(readKitRecord("kit")).toBeNull();
    const read = readKitRecord({
      version: 2,
      slots: [
        { slot: 2, source: { id: "../../x", name: "Evil", sampleRate: 44100, frames: 3 }, edits: { fadeInMs: "loud", trimEnd: -4 } },
        { slot: 17, source: { id: "ok", name: "Lost", sampleRate: 44100, frames: 1 } },
        { slot: 12, source: { id: "ok", name: "Snare", sampleRate: 48000, frames: 2 }, longSample: { enabled: true, semitones: 40 }, slices: [{ start: 5, end: 2 }, { start: 0, end: 9 }] },
      ],
    })!;
    expect(read.dropped).toEqual([{ slot: 2, name: "Evil" }]);
    expect(read.slots).toHaveLength(16);
    expect(read.slots[1]).toMatchObject({ source: null, edits: { fadeInMs: 0, trimStart: 0, trimEnd: 0 } });
    expect(read.slots[11]).toMatchObject({ longSample: { enabled: true, semitones: 12 }, slices: [{ start: 0, end: 9 }] });
    expect(droppedText([{ slot: 1, name: null }, { slot: 9, name: "Hat" }, { slot: 10, name: null }])).toBe(
      "I couldn't read the saved sound in slot 1, slot 9 (“Hat”) and slot 10, so those slots are empty now. Import or record them again.",
    );
  });

  it("treats a record it can't read as unreadable rather than as an empty kit", async () => {
    const kit = new KitRepository(memoryStorage({ version: 7 }).storage);
    expect(await kit.load()).toEqual({ dropped: [], unreadable: true });
    expect(kitRecord(kit.current()).slots.every((slot) => slot.source === null)).toBe(true);
  });
});
