import { emptyPattern } from "../model/snapshot";
import { laneOf, type StepCell } from "../model/types";
import type { PlayPattern } from "./events";

/** A sound's steps in a test pattern: 0-based steps, with an optional fill and locked morph. */
export interface FixtureSteps {
  readonly sound: number;
  readonly steps: readonly number[];
  readonly fill?: number;
  readonly morph?: number;
}

/** A pattern for playback tests, built from sounds' steps and accented steps (0-based). */
export function fixturePattern(tempo: number, sounds: readonly FixtureSteps[], accents: readonly number[] = []): PlayPattern {
  const base = emptyPattern();
  const lanes = base.lanes.map((lane) => [...lane]);
  for (const { sound, steps, fill = 1, morph = null } of sounds) {
    for (const step of steps) lanes[laneOf(sound)][step] = { instrument: sound, fill, morph } satisfies StepCell;
  }
  return { lanes, accents: base.accents.map((_, step) => accents.includes(step)), tempo };
}
