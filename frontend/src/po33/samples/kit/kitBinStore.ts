import type { AppStore, BinnedCopy } from "../../../library/bin/appStore";
import type { AppItemEntry } from "../../../library/client";
import { UserFacingError } from "../../../shell/actions/userFacingError";
import { slotForRestore } from "./kitActions";
import { fileOfSamples, readKitRecord, sampleFileName, samplesOfFile, storedSlot } from "./kitRecord";
import { appKit, type KitRepository } from "./kitRepository";
import { emptySlot, isSlotNumber, type SampleSlot } from "./slot";

// The kit's slots as an app store of the Recycle Bin. A slot's record is keyed by its sound's
// id, not by the slot number: a slot is reused, and a deletion that is settled after a restart
// must never take away a different sound the user has since put into the same slot.

export const KIT_BIN_STORE = "po33-kit-slots";
export const ALL_SLOTS_FULL = "Every PO-33 kit slot has a sound. Clear one, then restore this sound.";
const KIND = "po33.sound";
const SLOT_MEMBER = "slot.json";
const SAMPLE_FILE = /^slot-(\d+)-[A-Za-z0-9-]+\.f32$/;

/** A kit slot that holds a sound. */
export type KitSlotRecord = SampleSlot & { readonly source: NonNullable<SampleSlot["source"]> };

/** The slot a binned sound came from, read from its sample file's name. */
function slotOfEntry(entry: AppItemEntry): number | null {
  for (const member of entry.item.members) {
    const slot = Number(SAMPLE_FILE.exec(member.path)?.[1]);
    if (isSlotNumber(slot)) return slot;
  }
  return null;
}

function parseSlot(bytes: Uint8Array | undefined, samples: Uint8Array | undefined, name: string): KitSlotRecord {
  let json: unknown = null;
  try {
    json = JSON.parse(new TextDecoder().decode(bytes));
  } catch {
    // Reported below as unreadable.
  }
  const slot = readKitRecord({ version: 2, slots: [json] })?.slots.find((s) => s.source !== null);
  const read = slot?.source && samples ? samplesOfFile(samples, slot.source.frames) : null;
  if (!slot?.source || !read) throw new Error(`the Recycle Bin's copy of ${name} is unreadable`);
  return { ...slot, source: { id: slot.source.id, name: slot.source.name, sampleRate: slot.source.sampleRate, samples: read } };
}

const holding = (id: string) => (slot: SampleSlot): slot is KitSlotRecord => slot.source?.id === id;

export function kitBinStore(kit: () => KitRepository = appKit): AppStore<KitSlotRecord> {
  const current = async () => {
    await kit().load();
    return kit().current();
  };
  return {
    name: KIT_BIN_STORE,
    requiredRoles: ["slot", "samples"],
    // Where the sound is now, once restored (it may have gone to another slot), else where it was.
    place: (entry) => `PO-33 Samples, Slot ${kit().current().find(holding(entry.item.origin.recordId))?.slot ?? slotOfEntry(entry) ?? "?"}`,
    async binnedCopy(record): Promise<BinnedCopy> {
      return {
        recordId: record.source.id,
        kind: KIND,
        name: record.source.name || `Slot ${record.slot}`,
        members: [
          { path: SLOT_MEMBER, role: "slot", bytes: new TextEncoder().encode(JSON.stringify(storedSlot(record))) },
          { path: sampleFileName(record.slot, record.source.id), role: "samples", bytes: fileOfSamples(record.source.samples) },
        ],
      };
    },
    read: async (id) => (await current()).find(holding(id)),
    async remove(id) {
      await kit().change((slots) => (slots.some(holding(id)) ? slots.map((slot) => (holding(id)(slot) ? emptySlot(slot.slot) : slot)) : slots));
    },
    modifiedAt: (record) => record.modifiedAt,
    async writeBack(entry, members, opId) {
      const record = parseSlot(members.get("slot"), members.get("samples"), entry.name);
      let placedId = record.source.id;
      await kit().change((slots) => {
        const written = slots.find((slot) => slot.restoredBy === opId && slot.source);
        if (written) {
          placedId = written.source!.id;
          return slots;
        }
        const target = slotForRestore(slots, record.slot);
        if (target === null) throw new UserFacingError(ALL_SLOTS_FULL);
        // The same sound restored twice must not share an id, or deleting one would clear both.
        placedId = slots.some(holding(record.source.id)) ? crypto.randomUUID() : record.source.id;
        const restored: SampleSlot = { ...record, slot: target, source: { ...record.source, id: placedId }, restoredBy: opId };
        return slots.map((slot) => (slot.slot === target ? restored : slot));
      });
      return placedId;
    },
    restoredBy: async (opId) => (await current()).find((slot): slot is KitSlotRecord => slot.restoredBy === opId && slot.source !== null),
    legacyItems: async () => [],
    legacyCleared: async () => undefined,
  };
}

/** The app's kit as the bin knows it. */
export const po33KitStore = kitBinStore();
