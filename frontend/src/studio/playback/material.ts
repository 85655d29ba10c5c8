import type { StudioDocument, StudioState } from "../model/types";
import type { PlayPattern } from "./events";
import type { HitContext } from "./hits";
import { rowGains, type RowGainInput } from "./rowGains";

// What the player plays, read from the Studio state: the current pattern or the chain, each
// pattern with the tempo it plays at, and how the hits sound.

/** A pattern to play and its number 1..16. */
export interface PlayEntry {
  readonly pattern: PlayPattern;
  readonly number: number;
}

export interface PlayMaterial {
  /** The chain's entries in chain mode, else null (the current pattern loops). */
  readonly chain: readonly PlayEntry[] | null;
  readonly current: PlayEntry;
  readonly swing: number;
  readonly rowGains: readonly number[];
  readonly hitContext: HitContext;
}

/** Pattern `number` (1..16) at its own tempo, else the base tempo. */
export function playEntry(doc: StudioDocument, number: number): PlayEntry {
  const { lanes, accents, tempo } = doc.patterns[number - 1];
  return { pattern: { lanes, accents, tempo: tempo ?? doc.baseTempo }, number };
}

/** The chain's entries in play order (empty outside chain mode). */
export function chainEntries(doc: StudioDocument): PlayEntry[] {
  return doc.chain.map((number) => playEntry(doc, number));
}

/**
 * The material of `state`. `alone` plays that pattern by itself whatever the chain holds; holds
 * are the faceplate's momentary solos and lane mutes.
 */
export function playMaterial(state: StudioState, holds: Pick<RowGainInput, "heldSolos" | "heldLaneMutes"> = {}, alone: number | null = null): PlayMaterial {
  const { doc, view } = state;
  const chain = alone === null && doc.chain.length > 0 ? chainEntries(doc) : null;
  return {
    chain,
    current: playEntry(doc, alone ?? view.patternNumber),
    swing: doc.swing,
    rowGains: rowGains({ muted: view.muted, soloed: view.soloed, ...holds }),
    hitContext: { morph: view.morph, velocity: view.velocity },
  };
}

/** The patterns whose hits playing `material` needs. */
export function materialPatterns(material: PlayMaterial): PlayPattern[] {
  return material.chain ? material.chain.map((entry) => entry.pattern) : [material.current.pattern];
}
