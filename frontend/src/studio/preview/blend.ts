import { PARAM_KEYS, type Params, type Sound } from "../model/types";

/** A sound's ends blended at `morph`, parameter by parameter: A + (B − A) × morph. */
export function blendAt(sound: Sound, morph: number): Params {
  const blended = {} as Record<(typeof PARAM_KEYS)[number], number>;
  for (const key of PARAM_KEYS) blended[key] = sound.left[key] + (sound.right[key] - sound.left[key]) * morph;
  return blended;
}
