import { capHits, collectHits, hitOf, type Hit } from "../playback/hits";
import { laneCuts, patternSeconds, placePatternEvents, type CutEvent, type PlayPattern } from "../playback/events";
import type { PlayMaterial } from "../playback/material";

// What a bounce plays: the chain in chain mode, else the current pattern twice, placed exactly as
// the player places it, so the file sounds like what the Studio plays.

export interface BouncePlan {
  /** The hits to render, capped as the player caps them. */
  readonly hits: readonly Hit[];
  /** Every hit in time order with the cut its lane's next hit gives it. */
  readonly events: readonly CutEvent[];
  /** How long the patterns last. */
  readonly seconds: number;
}

/** The patterns a bounce of `material` plays, one after another. */
export function bouncePatterns(material: PlayMaterial): PlayPattern[] {
  return material.chain ? material.chain.map((entry) => entry.pattern) : [material.current.pattern, material.current.pattern];
}

/** The plan of a bounce of `patterns` with `material`'s swing, row gains and hit context. */
export function bouncePlan(patterns: readonly PlayPattern[], material: PlayMaterial): BouncePlan {
  if (patterns.length === 0) throw new Error("nothing to bounce");
  const context = material.hitContext;
  const placed = placePatternEvents(patterns, {
    swing: material.swing,
    rowGains: material.rowGains,
    hitKey: (cell, accented) => hitOf(cell, accented, context).key,
  });
  return {
    hits: capHits(collectHits(patterns, context)),
    events: laneCuts(placed),
    seconds: patterns.reduce((sum, pattern) => sum + patternSeconds(pattern.tempo), 0),
  };
}
