import type { Pattern, Sound, StudioDocument, StudioState, StudioView } from "../model/types";

// Immutable updates along one path of the Studio state, so actions read as what they change.

export function withDoc(state: StudioState, doc: Partial<StudioDocument>): StudioState {
  return { ...state, doc: { ...state.doc, ...doc } };
}

export function withView(state: StudioState, view: Partial<StudioView>): StudioState {
  return { ...state, view: { ...state.view, ...view } };
}

export function replaceAt<T>(list: readonly T[], index: number, item: T): T[] {
  const next = [...list];
  next[index] = item;
  return next;
}

export function withSound(state: StudioState, index: number, sound: Sound): StudioState {
  return withDoc(state, { kit: replaceAt(state.doc.kit, index, sound) });
}

/** The pattern being edited (index patternNumber − 1). */
export function currentPattern(state: StudioState): Pattern {
  return state.doc.patterns[state.view.patternNumber - 1];
}

export function withPattern(state: StudioState, index: number, pattern: Pattern): StudioState {
  return withDoc(state, { patterns: replaceAt(state.doc.patterns, index, pattern) });
}

export function withCurrentPattern(state: StudioState, pattern: Pattern): StudioState {
  return withPattern(state, state.view.patternNumber - 1, pattern);
}

export const isIndex = (value: number, length: number) => Number.isInteger(value) && value >= 0 && value < length;
export { clamp } from "../model/numbers";
