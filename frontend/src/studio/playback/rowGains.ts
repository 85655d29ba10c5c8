import { laneOf, SOUND_COUNT } from "../model/types";

export interface RowGainInput {
  readonly muted: readonly boolean[];
  readonly soloed: readonly boolean[];
  /** Sounds (0..15) soloed while their pad is held. */
  readonly heldSolos?: readonly number[];
  /** Lanes (0..3) muted while held. */
  readonly heldLaneMutes?: readonly number[];
}

/**
 * Per sound 1 (plays) or 0 (silent). Any solo, held or not, silences every sound that is not
 * soloed and overrides mutes; without solos muted sounds are silent. A held lane mute silences
 * its four sounds whatever else says.
 */
export function rowGains({ muted, soloed, heldSolos = [], heldLaneMutes = [] }: RowGainInput): number[] {
  const solo = Array.from({ length: SOUND_COUNT }, (_, i) => soloed[i] === true || heldSolos.includes(i));
  const anySolo = solo.some(Boolean);
  return solo.map((isSolo, i) => {
    if (heldLaneMutes.includes(laneOf(i + 1))) return 0;
    if (anySolo) return isSolo ? 1 : 0;
    return muted[i] ? 0 : 1;
  });
}
