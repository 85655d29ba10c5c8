import { clamp } from "../../studio/model/numbers";
import { loadKit, loadNames, loadSnapshot } from "../../studio/model/snapshot";
import type { Sound } from "../../studio/model/types";
import type { LibraryItem } from "../items";

// What an item holds as sounds, read through the Studio's own loaders so a damaged or older
// record is brought into range the same way as when it is loaded.

export interface ItemSound {
  sound: Sound;
  name: string;
  /** Where between A and B the sound is heard: its stored morph, 0 when it has none. */
  morph: number;
}

type ItemData = Record<string, unknown>;

/** A stored morph brought into 0..1; 0 where the item keeps none. */
export function storedMorph(raw: unknown): number {
  return typeof raw === "number" && Number.isFinite(raw) ? clamp(raw, 0, 1) : 0;
}

/** A kit's or a backup's 16 sounds with their names, or null for an item that has no kit. */
export function kitOfItem(item: LibraryItem): { kit: Sound[]; names: string[]; morphs: number[] } | null {
  const data = (item.data ?? {}) as ItemData;
  if (item.type === "kit") {
    const entries = Array.isArray(data.instruments) ? (data.instruments as ItemData[]) : [];
    const kit = loadKit(data.instruments);
    const morphs = kit.map((sound) => storedMorph(entries.find((entry) => entry?.instrument === sound.instrument)?.morph));
    return { kit, names: loadNames(data.names), morphs };
  }
  if (item.type === "snapshot") {
    const doc = loadSnapshot(data);
    return doc ? { kit: [...doc.kit], names: [...doc.voiceNames], morphs: doc.kit.map(() => 0) } : null;
  }
  return null;
}

/** The sounds an audition of `item` plays, in order: one for a sound, 16 for a kit or a backup. */
export function itemSounds(item: LibraryItem): ItemSound[] {
  if (item.type === "voice") {
    const data = (item.data ?? {}) as ItemData;
    const [sound] = loadKit([{ instrument: 1, left: data.left, right: data.right }]);
    return [{ sound, name: item.name, morph: storedMorph(data.morph) }];
  }
  const kit = kitOfItem(item);
  return kit ? kit.kit.map((sound, i) => ({ sound, name: kit.names[i], morph: kit.morphs[i] })) : [];
}
