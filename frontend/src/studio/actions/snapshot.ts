import { factoryDocument } from "../model/factory";
import { loadSnapshot as documentFromSnapshot, snapshotOf } from "../model/snapshot";
import { SOUND_COUNT, type StudioDocument, type StudioState } from "../model/types";
import { defineAction, unchanged } from "./action";
import { withDoc, withView } from "./edit";

// Whole states: loading a snapshot and restoring the demo kit.

export function plural(count: number, noun: string): string {
  return `${count} ${noun}${count === 1 ? "" : "s"}`;
}

/** How many patterns a document holds with a step, an accent or a tempo. */
export function patternsCarried(doc: StudioDocument): number {
  return snapshotOf(doc).patterns.length;
}

/** Replaces the whole document; the view keeps its selection, which is still valid. */
export const loadSnapshot = defineAction<unknown>({
  name: "loadSnapshot",
  label: "Load snapshot",
  undoable: true,
  perform: (state, snapshot) => {
    const doc = documentFromSnapshot(snapshot);
    if (!doc) return unchanged(state);
    return { state: withDoc(state, doc), status: `Loaded ${plural(SOUND_COUNT, "sound")}, ${plural(patternsCarried(doc), "pattern")}` };
  },
});

const NO_MARKS = Array.from({ length: SOUND_COUNT }, () => false);

/** The House Kit and its demo patterns in place of everything; mutes and solos off. */
export const restoreDemoKit = defineAction({
  name: "restoreDemoKit",
  label: "Restore Demo Kit",
  undoable: true,
  perform: (state: StudioState) => {
    const before = state.doc;
    const next = withView(withDoc(state, factoryDocument()), { muted: NO_MARKS, soloed: NO_MARKS });
    return {
      state: next,
      status: "Restored the House Kit.",
      offerUndo: { message: "Restored the House Kit.", isValid: (s) => s.doc === next.doc, apply: (s) => withDoc(s, before) },
    };
  },
});
