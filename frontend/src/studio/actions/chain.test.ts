import { describe, expect, it } from "vitest";
import { factoryDocument, factoryView } from "../model/factory";
import type { StudioState } from "../model/types";
import { chainAppend, chainClear, chainMove, chainMoveTo, chainRemove, chainReplace } from "./chain";
import { withDoc } from "./edit";

const withChain = (chain: number[]): StudioState => withDoc({ doc: factoryDocument(), view: factoryView() }, { chain });

describe("chain edits and where each old entry goes", () => {
  it.each([
    ["remove", chainRemove.perform(withChain([1, 2, 3, 4]), 1), [1, 3, 4], [0, null, 1, 2]],
    ["move later", chainMove.perform(withChain([1, 2, 3, 4]), { index: 1, delta: 1 }), [1, 3, 2, 4], [0, 2, 1, 3]],
    ["move earlier", chainMove.perform(withChain([1, 2, 3, 4]), { index: 1, delta: -1 }), [2, 1, 3, 4], [1, 0, 2, 3]],
    ["move forward over two", chainMoveTo.perform(withChain([1, 2, 3, 4]), { from: 0, to: 2 }), [2, 3, 1, 4], [2, 0, 1, 3]],
    ["move back over two", chainMoveTo.perform(withChain([1, 2, 3, 4]), { from: 3, to: 1 }), [1, 4, 2, 3], [0, 2, 3, 1]],
    ["append", chainAppend.perform(withChain([1, 2]), 9), [1, 2, 9], [0, 1]],
    ["clear", chainClear.perform(withChain([1, 2]), undefined), [], [null, null]],
  ])("%s", (_name, result, chain, mapping) => {
    expect(result.state.doc.chain).toEqual(chain);
    expect(result.chainMapping).toEqual(mapping);
  });

  it("refuses a 17th entry, a replacement of 17 and numbers outside 1..16", () => {
    const full = withChain(Array.from({ length: 16 }, () => 1));
    expect(chainAppend.perform(full, 2).state).toBe(full);
    const short = withChain([1]);
    expect(chainReplace.perform(short, Array.from({ length: 17 }, () => 1)).state).toBe(short);
    expect(chainReplace.perform(short, [0, 3]).state).toBe(short);
    expect(chainReplace.perform(short, [3, 16]).state.doc.chain).toEqual([3, 16]);
    expect(chainMove.perform(short, { index: 0, delta: -1 }).state).toBe(short);
  });

  it("offers an undo of a removal only while the chain is unchanged since", () => {
    const removed = chainRemove.perform(withChain([1, 2, 3]), 0);
    const offer = removed.offerUndo!;
    expect(offer.apply(removed.state).doc.chain).toEqual([1, 2, 3]);
    const edited = chainAppend.perform(removed.state, 5).state;
    expect(offer.isValid(removed.state)).toBe(true);
    expect(offer.isValid(edited)).toBe(false);
  });
});
