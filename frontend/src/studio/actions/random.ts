import { paramGroup, type ParamGroup } from "../model/params";
import { PARAM_KEYS, type Params } from "../model/types";
import { defineAction } from "./action";
import { clamp, withSound } from "./edit";
import { editedEnd, selectedSound } from "./sound";

// Randomising and mutating sounds. The random source is part of the value, so the next state
// is still a function of what the action is given (and tests can pin it).

export interface RandomInput {
  readonly locks: readonly ParamGroup[];
  readonly random: () => number;
}

const MUTATE_RANGE = 0.08;

/** Every parameter of an unlocked group uniform in 0..1; then, unless Mixing is locked, a level
 * of 0.6..1 so that a random sound is never too quiet to hear. */
export function randomParams(params: Params, { locks, random }: RandomInput): Params {
  const next = { ...params };
  for (const key of PARAM_KEYS) if (!locks.includes(paramGroup(key))) next[key] = random();
  if (!locks.includes("Mixing")) next.level = 0.6 + 0.4 * random();
  return next;
}

/** Every parameter of an unlocked group moved by up to ±0.08, kept within 0..1. */
export function mutatedParams(params: Params, { locks, random }: RandomInput): Params {
  const next = { ...params };
  for (const key of PARAM_KEYS) {
    if (!locks.includes(paramGroup(key))) next[key] = clamp(params[key] + (random() * 2 - 1) * MUTATE_RANGE, 0, 1);
  }
  return next;
}

export const randomiseEnd = defineAction<RandomInput>({
  name: "randomiseEnd",
  label: "Randomise end",
  undoable: true,
  perform: (state, input) => {
    const end = editedEnd(state);
    const sound = selectedSound(state);
    return { state: withSound(state, state.view.selected, { ...sound, [end]: randomParams(sound[end], input) }) };
  },
});

export const randomiseSound = defineAction<RandomInput>({
  name: "randomiseSound",
  label: "Randomise sound",
  undoable: true,
  perform: (state, input) => {
    const sound = selectedSound(state);
    return { state: withSound(state, state.view.selected, { ...sound, left: randomParams(sound.left, input), right: randomParams(sound.right, input) }) };
  },
});

export const mutateEnd = defineAction<RandomInput>({
  name: "mutateEnd",
  label: "Mutate end",
  undoable: true,
  perform: (state, input) => {
    const end = editedEnd(state);
    const sound = selectedSound(state);
    return { state: withSound(state, state.view.selected, { ...sound, [end]: mutatedParams(sound[end], input) }) };
  },
});
