import { clampParams } from "../model/params";
import { cleanSoundName } from "../model/soundName";
import { SOUND_COUNT, type StudioState } from "../model/types";
import { defineAction, unchanged } from "./action";
import { isIndex, replaceAt, withDoc, withSound } from "./edit";
import { editedEnd, type End } from "./sound";

// Sounds that arrive from Microtonic patches. Each import is one undo step, however many sounds
// it touches.

/** One parsed drum patch: its parameter record and the name its text carried, if any. */
export interface ImportedDrum {
  readonly params: unknown;
  readonly name?: string | null;
}

/** Where a single drum goes: the edited end of the selected sound. */
export interface DrumTarget {
  readonly index: number;
  readonly end: End;
}

/** The target of a drum import, taken when the import starts so that the drum lands where the
 * user asked even if the selection moves while the patch is being parsed. */
export function drumTarget(state: StudioState): DrumTarget {
  return { index: state.view.selected, end: editedEnd(state) };
}

/** A drum patch into one end of one sound; its name, when it has one, becomes the sound's name. */
export const importDrum = defineAction<ImportedDrum & DrumTarget>({
  name: "importDrum",
  label: "Import .mtdrum",
  undoable: true,
  perform: (state, { index, end, params, name }) => {
    if (!isIndex(index, SOUND_COUNT)) return unchanged(state);
    let next = withSound(state, index, { ...state.doc.kit[index], [end]: clampParams(params) });
    if (name) next = withDoc(next, { voiceNames: replaceAt(next.doc.voiceNames, index, cleanSoundName(name)) });
    return { state: next };
  },
});

/** How many of `count` drums fit into the kit from sound `offset` (0..15) on. */
export function drumsThatFit(offset: number, count: number): number {
  return Math.max(0, Math.min(count, SOUND_COUNT - offset));
}

/**
 * Drum patches into consecutive sounds from `offset` (0..15), each as both ends, with its name or
 * none. Patches beyond sound 16 are left out.
 */
export const loadPresetDrums = defineAction<{ offset: number; drums: readonly ImportedDrum[] }>({
  name: "loadPresetDrums",
  label: "Load .mtpreset",
  undoable: true,
  perform: (state, { offset, drums }) => {
    if (!isIndex(offset, SOUND_COUNT)) return unchanged(state);
    const placed = drums.slice(0, drumsThatFit(offset, drums.length));
    return { state: placed.reduce((next, drum, i) => withPresetDrum(next, offset + i, drum), state) };
  },
});

function withPresetDrum(state: StudioState, index: number, { params, name }: ImportedDrum): StudioState {
  const end = clampParams(params);
  const next = withSound(state, index, { instrument: index + 1, left: end, right: end });
  return withDoc(next, { voiceNames: replaceAt(next.doc.voiceNames, index, cleanSoundName(name)) });
}
