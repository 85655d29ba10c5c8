import { clampParams } from "../model/params";
import { loadKit as kitFromInstruments, loadNames } from "../model/snapshot";
import { cleanSoundName } from "../model/soundName";
import { PARAM_KEYS, SOUND_COUNT, type ParamKey, type Params, type Sound, type StudioState } from "../model/types";
import { defineAction, unchanged } from "./action";
import { clamp, isIndex, replaceAt, withDoc, withSound, withView } from "./edit";

// Editing the selected sound: its parameters, its ends, its name, and loading sounds into the kit.

export type End = "left" | "right";

/** The end being edited: A while the morph is below one half, else B. */
export function editedEnd(state: StudioState): End {
  return state.view.morph < 0.5 ? "left" : "right";
}

export function selectedSound(state: StudioState): Sound {
  return state.doc.kit[state.view.selected];
}

function withEnd(state: StudioState, end: End, params: Params): StudioState {
  const sound = selectedSound(state);
  return withSound(state, state.view.selected, { ...sound, [end]: params });
}

export const setParameter = defineAction<{ key: ParamKey; value: number }>({
  name: "setParameter",
  label: "Change parameter",
  undoable: true,
  mergeKey: (state, { key }) => `param:${state.view.selected}:${editedEnd(state)}:${key}`,
  perform: (state, { key, value }) => {
    if (!PARAM_KEYS.includes(key) || !Number.isFinite(value)) return unchanged(state);
    const end = editedEnd(state);
    const params = selectedSound(state)[end];
    const next = clamp(value, 0, 1);
    if (params[key] === next) return unchanged(state);
    return { state: withEnd(state, end, { ...params, [key]: next }) };
  },
});

const PITCH_KEYS = ["oscFreq", "nfilFrq", "eqFreq"] as const;

/**
 * Moves the oscillator pitch to `value` and shifts the noise filter and the EQ by the same
 * amount, limited so that all three stay within 0..1 (the sound keeps its tuning relations).
 */
export const movePitch = defineAction<number>({
  name: "movePitch",
  label: "Move pitch",
  undoable: true,
  mergeKey: (state) => `pitch:${state.view.selected}:${editedEnd(state)}`,
  perform: (state, value) => {
    if (!Number.isFinite(value)) return unchanged(state);
    const end = editedEnd(state);
    const params = selectedSound(state)[end];
    const wanted = value - params.oscFreq;
    const lowest = Math.max(...PITCH_KEYS.map((k) => -params[k]));
    const highest = Math.min(...PITCH_KEYS.map((k) => 1 - params[k]));
    const shift = clamp(wanted, lowest, highest);
    if (shift === 0) return unchanged(state);
    const moved = { ...params };
    for (const key of PITCH_KEYS) moved[key] = clamp(params[key] + shift, 0, 1);
    return { state: withEnd(state, end, moved) };
  },
});

export const copyAToB = defineAction({
  name: "copyAToB",
  label: "Copy A to B",
  undoable: true,
  perform: (state) => ({ state: withEnd(state, "right", selectedSound(state).left) }),
});

export const copyBToA = defineAction({
  name: "copyBToA",
  label: "Copy B to A",
  undoable: true,
  perform: (state) => ({ state: withEnd(state, "left", selectedSound(state).right) }),
});

export const swapEnds = defineAction({
  name: "swapEnds",
  label: "Swap A and B",
  undoable: true,
  perform: (state) => {
    const sound = selectedSound(state);
    return { state: withSound(state, state.view.selected, { ...sound, left: sound.right, right: sound.left }) };
  },
});

export const renameSound = defineAction<{ index: number; name: string }>({
  name: "renameSound",
  label: "Rename sound",
  undoable: true,
  mergeKey: (_state, { index }) => `name:${index}`,
  perform: (state, { index, name }) => {
    if (!isIndex(index, SOUND_COUNT)) return unchanged(state);
    const clean = cleanSoundName(name);
    if (state.doc.voiceNames[index] === clean) return unchanged(state);
    return { state: withDoc(state, { voiceNames: replaceAt(state.doc.voiceNames, index, clean) }) };
  },
});

/** Both ends of the selected sound, its name when given, and the Studio morph when given. */
export const loadSound = defineAction<{ left: unknown; right: unknown; name?: string; morph?: number }>({
  name: "loadSound",
  label: "Load sound",
  undoable: true,
  perform: (state, { left, right, name, morph }) => {
    const index = state.view.selected;
    let next = withSound(state, index, { instrument: index + 1, left: clampParams(left), right: clampParams(right) });
    if (typeof name === "string") next = withDoc(next, { voiceNames: replaceAt(next.doc.voiceNames, index, cleanSoundName(name)) });
    if (typeof morph === "number" && Number.isFinite(morph)) next = withView(next, { morph: clamp(morph, 0, 1) });
    return { state: next };
  },
});

/** Replaces all 16 sounds (missing ones get default parameters) and their names. */
export const loadKit = defineAction<{ instruments: unknown; names: unknown }>({
  name: "loadKit",
  label: "Load kit",
  undoable: true,
  perform: (state, { instruments, names }) => ({ state: withDoc(state, { kit: kitFromInstruments(instruments), voiceNames: loadNames(names) }) }),
});
