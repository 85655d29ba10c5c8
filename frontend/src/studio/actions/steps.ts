import { EMPTY_CELL, laneOf, MAX_FILL, MAX_STACK, SOUND_COUNT, STEP_COUNT, type StepCell, type StudioState } from "../model/types";
import { defineAction, unchanged, type ActionResult } from "./action";
import { clamp, currentPattern, isIndex, replaceAt, withCurrentPattern } from "./edit";

// Steps of the current pattern. A lane plays one sound per step; a sound toggled onto a step
// where another sound of its lane plays takes over, and the others wait under it.

interface StepAddress {
  /** The sound 1..16. */
  readonly sound: number;
  /** The step 0..15. */
  readonly step: number;
}

const validAddress = ({ sound, step }: StepAddress) => isIndex(sound - 1, SOUND_COUNT) && isIndex(step, STEP_COUNT);

function withCell(state: StudioState, lane: number, step: number, cell: StepCell): StudioState {
  const pattern = currentPattern(state);
  const lanes = replaceAt(pattern.lanes, lane, replaceAt(pattern.lanes[lane], step, cell));
  return withCurrentPattern(state, { ...pattern, lanes });
}

function playing(sound: number, waiting: readonly number[]): StepCell {
  const stack = waiting.slice(-MAX_STACK);
  return stack.length > 0 ? { instrument: sound, fill: 1, morph: null, stack } : { instrument: sound, fill: 1, morph: null };
}

/** The cell after sound `sound` is toggled on it, and what the status line says about it. */
export function toggledCell(cell: StepCell, sound: number, stepNumber: number): { cell: StepCell; status?: string } {
  if (cell.instrument === 0) return { cell: { instrument: sound, fill: 1, morph: null } };
  const waiting = cell.stack ?? [];
  if (cell.instrument === sound || waiting.includes(sound)) {
    const remaining = [...waiting, cell.instrument].filter((s) => s !== sound);
    if (remaining.length === 0) return { cell: EMPTY_CELL };
    if (cell.instrument !== sound) return { cell: { ...cell, stack: remaining.slice(0, -1) } };
    const back = remaining[remaining.length - 1];
    return { cell: playing(back, remaining.slice(0, -1)), status: `Step ${stepNumber}: sound ${back} plays again.` };
  }
  return {
    cell: playing(sound, [...waiting, cell.instrument]),
    status: `Step ${stepNumber}: sound ${sound} plays; sound ${cell.instrument} waits under it.`,
  };
}

export const toggleStep = defineAction<StepAddress>({
  name: "toggleStep",
  label: "Toggle step",
  undoable: true,
  perform: (state, address): ActionResult => {
    if (!validAddress(address)) return unchanged(state);
    const lane = laneOf(address.sound);
    const { cell, status } = toggledCell(currentPattern(state).lanes[lane][address.step], address.sound, address.step + 1);
    return { state: withCell(state, lane, address.step, cell), status };
  },
});

export const toggleAccent = defineAction<number>({
  name: "toggleAccent",
  label: "Toggle accent",
  undoable: true,
  mergeKey: (state, step) => `accent:${state.view.patternNumber}:${step}`,
  perform: (state, step) => {
    if (!isIndex(step, STEP_COUNT)) return unchanged(state);
    const pattern = currentPattern(state);
    return { state: withCurrentPattern(state, { ...pattern, accents: replaceAt(pattern.accents, step, !pattern.accents[step]) }) };
  },
});

/** Changes the cell of `address` only while its playing sound is the addressed one. */
function editPlayingCell(state: StudioState, address: StepAddress, change: (cell: StepCell) => StepCell): ActionResult {
  if (!validAddress(address)) return unchanged(state);
  const lane = laneOf(address.sound);
  const cell = currentPattern(state).lanes[lane][address.step];
  if (cell.instrument !== address.sound) return unchanged(state);
  return { state: withCell(state, lane, address.step, change(cell)) };
}

const stepKey = (state: StudioState, kind: string, { sound, step }: StepAddress) => `${kind}:${state.view.patternNumber}:${laneOf(sound)}:${step}`;

export const setFill = defineAction<StepAddress & { fill: number }>({
  name: "setFill",
  label: "Set fill",
  undoable: true,
  mergeKey: (state, value) => stepKey(state, "fill", value),
  perform: (state, value) =>
    Number.isFinite(value.fill) ? editPlayingCell(state, value, (cell) => ({ ...cell, fill: clamp(Math.round(value.fill), 1, MAX_FILL) })) : unchanged(state),
});

export const setStepMorph = defineAction<StepAddress & { morph: number | null }>({
  name: "setStepMorph",
  label: "Set step morph",
  undoable: true,
  mergeKey: (state, value) => stepKey(state, "morph", value),
  perform: (state, value) => {
    if (value.morph !== null && !Number.isFinite(value.morph)) return unchanged(state);
    const morph = value.morph === null ? null : clamp(value.morph, 0, 1);
    return editPlayingCell(state, value, (cell) => ({ ...cell, morph }));
  },
});

