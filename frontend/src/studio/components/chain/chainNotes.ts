import { MAX_CHAIN, type StudioState } from "../../model/types";
import { hasSteps } from "./patternSummary";

// The notes the Chain view shows about the chain and the pattern chosen.

export type ChainNote = { readonly kind: "empty" | "full"; readonly text: string };

/** Says how to start a chain when there is none, and that it is full when it holds 16. */
export function chainNote(chain: readonly number[]): ChainNote | null {
  if (chain.length === 0) return { kind: "empty", text: "No chain yet. Tap patterns below in the order they play." };
  if (chain.length >= MAX_CHAIN) return { kind: "full", text: `The chain is full (${MAX_CHAIN}). Tap a pattern to preview it.` };
  return null;
}

/** Points out that the chosen pattern has no steps (it still chains, as a rest). */
export function emptyPatternNote(state: StudioState): string | null {
  const number = state.view.patternNumber;
  if (hasSteps(state.doc.patterns[number - 1])) return null;
  return `Pattern ${number} has no steps yet. Edit Pattern to add some, or add it to the chain as a rest.`;
}
