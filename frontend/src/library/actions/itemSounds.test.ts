import { describe, expect, it } from "vitest";
import { factoryDocument } from "../../studio/model/factory";
import { snapshotOf } from "../../studio/model/snapshot";
import { makeLibraryItem, type LibraryItemType } from "../items";
import { itemSounds, kitOfItem } from "./itemSounds";

const doc = factoryDocument();
const item = (type: LibraryItemType, data: unknown) => makeLibraryItem({ name: "Deep Kit", type, data });

describe("the sounds an item holds", () => {
  it("a kit gives its 16 sounds in instrument order with their names and stored morphs", () => {
    const instruments = doc.kit.map((sound, i) => ({ ...sound, morph: i === 2 ? 0.75 : i === 3 ? 7 : undefined })).reverse();
    const sounds = itemSounds(item("kit", { instruments, names: doc.voiceNames }));
    expect(sounds.map((s) => s.sound)).toEqual(doc.kit);
    expect(sounds.map((s) => s.name)).toEqual(doc.voiceNames);
    expect(sounds.map((s) => s.morph)).toEqual(doc.kit.map((_, i) => (i === 2 ? 0.75 : i === 3 ? 1 : 0)));
  });

  it("a backup gives its kit; a sound gives itself at its morph; a pattern gives nothing", () => {
    expect(itemSounds(item("snapshot", snapshotOf(doc))).map((s) => s.sound)).toEqual(doc.kit);
    const voice = itemSounds(item("voice", { left: doc.kit[5].left, right: doc.kit[5].right, morph: 0.4 }));
    expect(voice).toEqual([{ sound: { instrument: 1, left: doc.kit[5].left, right: doc.kit[5].right }, name: "Deep Kit", morph: 0.4 }]);
    expect(itemSounds(item("pattern", { tempo: 120 }))).toEqual([]);
    expect(kitOfItem(item("voice", {}))).toBeNull();
  });

  it("a damaged kit record still gives 16 sounds, brought into range", () => {
    const sounds = itemSounds(item("kit", { instruments: "nonsense", names: 4 }));
    expect(sounds).toHaveLength(16);
    expect(sounds.every((s) => Number.isFinite(s.morph))).toBe(true);
  });
});
