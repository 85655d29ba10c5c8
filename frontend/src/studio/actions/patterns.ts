import { cleanPattern, emptyPattern, isPatternEmpty, patternFromGrid } from "../model/snapshot";
import { DEFAULT_TEMPO, MAX_SWING, MAX_TEMPO, MIN_TEMPO, PATTERN_COUNT, type Pattern, type StudioState } from "../model/types";
import { defineAction, unchanged, type UndoOffer } from "./action";
import { clamp, currentPattern, isIndex, withCurrentPattern, withDoc, withPattern, withView } from "./edit";

// Whole patterns: clearing, duplicating, copying, tempo and swing, and loading a pattern.

export function clampTempo(tempo: unknown): number {
  return typeof tempo === "number" && Number.isFinite(tempo) ? clamp(Math.round(tempo), MIN_TEMPO, MAX_TEMPO) : DEFAULT_TEMPO;
}

/** The tempo the current pattern plays at: its own, else the base tempo. */
export function currentTempo(state: StudioState): number {
  return currentPattern(state).tempo ?? state.doc.baseTempo;
}

/** Restores pattern `index` to `previous` while it still holds `expected`. */
function restorePatternOffer(message: string, index: number, isStill: (pattern: Pattern) => boolean, previous: Pattern): UndoOffer {
  return {
    message,
    isValid: (state) => isStill(state.doc.patterns[index]),
    apply: (state) => withPattern(state, index, previous),
  };
}

export const clearPattern = defineAction({
  name: "clearPattern",
  label: "Clear Pattern",
  undoable: true,
  perform: (state) => {
    const index = state.view.patternNumber - 1;
    const pattern = currentPattern(state);
    if (isPatternEmpty(pattern)) return unchanged(state);
    const cleared = { ...emptyPattern(), tempo: pattern.tempo };
    return {
      state: withCurrentPattern(state, cleared),
      status: `Cleared pattern ${index + 1}.`,
      offerUndo: restorePatternOffer(`Cleared pattern ${index + 1}.`, index, isPatternEmpty, pattern),
    };
  },
});

/** Copies lanes, accents and tempo to pattern `to` (1..16, not the current one) and switches there. */
export const duplicatePattern = defineAction<number>({
  name: "duplicatePattern",
  label: "Duplicate pattern",
  undoable: true,
  perform: (state, to) => {
    if (!isIndex(to - 1, PATTERN_COUNT) || to === state.view.patternNumber) return unchanged(state);
    const next = withPattern(state, to - 1, currentPattern(state));
    return { state: withView(next, { patternNumber: to }), status: `Duplicated pattern ${state.view.patternNumber} to pattern ${to}.` };
  },
});

/** Copies the current pattern to `to` without switching; its undo holds while `to` is unchanged. */
export const copyPattern = defineAction<number>({
  name: "copyPattern",
  label: "Copy pattern",
  undoable: true,
  perform: (state, to) => {
    if (!isIndex(to - 1, PATTERN_COUNT) || to === state.view.patternNumber) return unchanged(state);
    const copy = { ...currentPattern(state) };
    const message = `Copied pattern ${state.view.patternNumber} to pattern ${to}.`;
    return {
      state: withPattern(state, to - 1, copy),
      status: message,
      offerUndo: restorePatternOffer(message, to - 1, (pattern) => pattern === copy, state.doc.patterns[to - 1]),
    };
  },
});

/** The first empty pattern after the current one, for "duplicate to the next empty pattern". */
export function nextEmptyPattern(state: StudioState): number | { refusal: string } {
  if (state.view.patternNumber === PATTERN_COUNT) return { refusal: "This is the last pattern." };
  for (let n = state.view.patternNumber + 1; n <= PATTERN_COUNT; n++) if (isPatternEmpty(state.doc.patterns[n - 1])) return n;
  return { refusal: "There is no empty pattern." };
}

/** Sets the current pattern's own tempo (the base tempo changes only when a whole state loads). */
export const setTempo = defineAction<number>({
  name: "setTempo",
  label: "Set tempo",
  undoable: true,
  mergeKey: (state) => `tempo:${state.view.patternNumber}`,
  perform: (state, tempo) => {
    if (!Number.isFinite(tempo)) return unchanged(state);
    const pattern = currentPattern(state);
    const next = clampTempo(tempo);
    return pattern.tempo === next ? unchanged(state) : { state: withCurrentPattern(state, { ...pattern, tempo: next }) };
  },
});

export const setSwing = defineAction<number>({
  name: "setSwing",
  label: "Set swing",
  undoable: true,
  mergeKey: () => "swing",
  perform: (state, swing) => {
    if (!Number.isFinite(swing)) return unchanged(state);
    const next = clamp(swing, 0, MAX_SWING);
    return next === state.doc.swing ? unchanged(state) : { state: withDoc(state, { swing: next }) };
  },
});

export interface PatternLoad {
  readonly lanes?: unknown;
  /** The older form: per sound, per step a boolean. */
  readonly grid?: unknown;
  readonly accents?: unknown;
  readonly tempo?: unknown;
  readonly swing?: unknown;
}

/** Replaces the current pattern (cleaned as a loaded snapshot is) and its tempo, and sets the swing. */
export const loadPattern = defineAction<PatternLoad>({
  name: "loadPattern",
  label: "Load pattern",
  undoable: true,
  perform: (state, input) => {
    const source = input.lanes === undefined && input.grid !== undefined ? { ...patternFromGrid(input.grid), accents: input.accents } : input;
    const pattern = { ...cleanPattern(source), tempo: clampTempo(input.tempo) };
    const swing = typeof input.swing === "number" && Number.isFinite(input.swing) ? clamp(input.swing, 0, MAX_SWING) : state.doc.swing;
    return { state: withDoc(withCurrentPattern(state, pattern), { swing }) };
  },
});
