import type { StudioDocument } from "../model/types";
import { presetText } from "./microtonicText";

// Microtonic has 8 drum channels, so the kit's 16 sounds go into two presets.

const HALF_STARTS = [0, 8];

/**
 * The preset texts of the kit, in the order of `presetFileNames`: sounds 1–8 and 9–16 of the
 * A ends, then, when `withB`, the same halves of the B ends.
 */
export function kitPresetTexts(doc: Pick<StudioDocument, "kit" | "voiceNames">, withB: boolean): string[] {
  const ends = withB ? (["left", "right"] as const) : (["left"] as const);
  return ends.flatMap((end) =>
    HALF_STARTS.map((first) =>
      presetText(Array.from({ length: 8 }, (_, k) => first + k).map((index) => ({ index, name: doc.voiceNames[index], end: doc.kit[index][end] }))),
    ),
  );
}
