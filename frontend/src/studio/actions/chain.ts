import { MAX_CHAIN, PATTERN_COUNT, type StudioState } from "../model/types";
import { defineAction, unchanged, type ActionResult, type UndoOffer } from "./action";
import { isIndex, withDoc } from "./edit";

// The chain: the order patterns play in. Every edit also says where each old entry went, so the
// player keeps playing the entry it was playing.

const identity = (length: number) => Array.from({ length }, (_, i) => i);

function chainEdit(state: StudioState, chain: readonly number[], chainMapping: readonly (number | null)[], offerUndo?: UndoOffer): ActionResult {
  return { state: withDoc(state, { chain }), chainMapping, offerUndo };
}

/** An undo that puts `previous` back while the chain is still exactly `after`. */
function restoreChainOffer(message: string, after: readonly number[], previous: readonly number[]): UndoOffer {
  return { message, isValid: (state) => state.doc.chain === after, apply: (state) => withDoc(state, { chain: previous }) };
}

const isPatternNumber = (n: number) => isIndex(n - 1, PATTERN_COUNT);

export const chainAppend = defineAction<number>({
  name: "chainAppend",
  label: "Add to Chain",
  undoable: true,
  perform: (state, pattern) => {
    const chain = state.doc.chain;
    if (!isPatternNumber(pattern) || chain.length >= MAX_CHAIN) return unchanged(state);
    return chainEdit(state, [...chain, pattern], identity(chain.length));
  },
});

export const chainRemove = defineAction<number>({
  name: "chainRemove",
  label: "Remove from chain",
  undoable: true,
  perform: (state, index) => {
    const chain = state.doc.chain;
    if (!isIndex(index, chain.length)) return unchanged(state);
    const next = chain.filter((_, i) => i !== index);
    const mapping = chain.map((_, i) => (i < index ? i : i === index ? null : i - 1));
    return chainEdit(state, next, mapping, restoreChainOffer(`Removed pattern ${chain[index]} from the chain.`, next, chain));
  },
});

/** Moves entry `from` to position `to`; the entries between shift by one. */
function moved(state: StudioState, from: number, to: number): ActionResult {
  const chain = state.doc.chain;
  if (!isIndex(from, chain.length) || !isIndex(to, chain.length) || from === to) return unchanged(state);
  const next = [...chain];
  const [entry] = next.splice(from, 1);
  next.splice(to, 0, entry);
  const mapping = chain.map((_, i) => {
    if (i === from) return to;
    if (from < to && i > from && i <= to) return i - 1;
    if (to < from && i >= to && i < from) return i + 1;
    return i;
  });
  return chainEdit(state, next, mapping);
}

/** Swaps entry `index` with its neighbour (`delta` −1: earlier, +1: later). */
export const chainMove = defineAction<{ index: number; delta: -1 | 1 }>({
  name: "chainMove",
  label: "Move chain entry",
  undoable: true,
  perform: (state, { index, delta }) => moved(state, index, index + delta),
});

export const chainMoveTo = defineAction<{ from: number; to: number }>({
  name: "chainMoveTo",
  label: "Move chain entry",
  undoable: true,
  perform: (state, { from, to }) => moved(state, from, to),
});

export const chainClear = defineAction({
  name: "chainClear",
  label: "Clear chain",
  undoable: true,
  perform: (state) => {
    const chain = state.doc.chain;
    if (chain.length === 0) return unchanged(state);
    const next: number[] = [];
    return chainEdit(state, next, chain.map(() => null), restoreChainOffer("Cleared the chain.", next, chain));
  },
});

/** Replaces the chain with `list` (at most 16 entries, each 1..16); anything else is refused. */
export const chainReplace = defineAction<readonly number[]>({
  name: "chainReplace",
  label: "Set chain",
  undoable: true,
  perform: (state, list) => {
    if (!Array.isArray(list) || list.length > MAX_CHAIN || !list.every(isPatternNumber)) return unchanged(state);
    return chainEdit(state, [...list], state.doc.chain.map(() => null));
  },
});
