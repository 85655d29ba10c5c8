import { defaultItemName, makeLibraryItem, type LibraryItem } from "../library/items";
import { currentTempo } from "./actions/patterns";
import { snapshotOf } from "./model/snapshot";
import type { StudioState } from "./model/types";

// What the Studio header saves to the Library, in the shapes the Library page reads.

export type SaveKind = "kit" | "pattern" | "snapshot" | "voice";

/** The library item of `kind` made from the Studio as it is now. */
export function itemToSave(state: StudioState, kind: SaveKind, now: Date): LibraryItem {
  const { doc, view } = state;
  switch (kind) {
    case "kit": {
      const { instruments, names } = snapshotOf(doc);
      return makeLibraryItem({ name: defaultItemName("Kit", now), type: "kit", data: { instruments, names } });
    }
    case "pattern": {
      const { lanes, accents } = doc.patterns[view.patternNumber - 1];
      const name = defaultItemName(`Pattern ${view.patternNumber}`, now);
      return makeLibraryItem({ name, type: "pattern", data: { lanes, accents, tempo: currentTempo(state), swing: doc.swing } });
    }
    case "snapshot":
      return makeLibraryItem({ name: defaultItemName("Backup", now), type: "snapshot", data: snapshotOf(doc) });
    case "voice": {
      const sound = doc.kit[view.selected];
      const name = doc.voiceNames[view.selected] || `Sound ${view.selected + 1}`;
      return makeLibraryItem({ name, type: "voice", data: { left: sound.left, right: sound.right, morph: view.morph } });
    }
  }
}
