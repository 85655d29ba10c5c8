import { PATTERN_COUNT, SOUND_COUNT } from "../model/types";
import { defineAction, unchanged } from "./action";
import { clamp, isIndex, replaceAt, withView } from "./edit";

// Selection, morph, velocity, mutes and solos: how the Studio is looked at and heard, never
// an undo step.

export const selectSound = defineAction<number>({
  name: "selectSound",
  label: "Select sound",
  undoable: false,
  perform: (state, index) => (isIndex(index, SOUND_COUNT) ? { state: withView(state, { selected: index }) } : unchanged(state)),
});

export const setPatternNumber = defineAction<number>({
  name: "setPatternNumber",
  label: "Choose pattern",
  undoable: false,
  perform: (state, number) =>
    isIndex(number - 1, PATTERN_COUNT) ? { state: withView(state, { patternNumber: number }) } : unchanged(state),
});

export const setMorph = defineAction<number>({
  name: "setMorph",
  label: "Set morph",
  undoable: false,
  perform: (state, morph) => (Number.isFinite(morph) ? { state: withView(state, { morph: clamp(morph, 0, 1) }) } : unchanged(state)),
});

export const setVelocity = defineAction<number>({
  name: "setVelocity",
  label: "Set velocity",
  undoable: false,
  perform: (state, velocity) =>
    Number.isFinite(velocity) ? { state: withView(state, { velocity: clamp(Math.round(velocity), 1, 127) }) } : unchanged(state),
});

export const toggleMute = defineAction<number>({
  name: "toggleMute",
  label: "Mute sound",
  undoable: false,
  perform: (state, index) =>
    isIndex(index, SOUND_COUNT) ? { state: withView(state, { muted: replaceAt(state.view.muted, index, !state.view.muted[index]) }) } : unchanged(state),
});

export const toggleSolo = defineAction<number>({
  name: "toggleSolo",
  label: "Solo sound",
  undoable: false,
  perform: (state, index) =>
    isIndex(index, SOUND_COUNT) ? { state: withView(state, { soloed: replaceAt(state.view.soloed, index, !state.view.soloed[index]) }) } : unchanged(state),
});
