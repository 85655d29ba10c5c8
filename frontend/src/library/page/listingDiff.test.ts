import { describe, expect, it } from "vitest";
import { listingDiff } from "./listingDiff";

describe("bringing the list up to date with the store", () => {
  it.each<[string, string[], string[], string[], string[], string[]]>([
    ["nothing changed", ["a", "b"], ["b", "a"], [], [], []],
    ["an item saved elsewhere is read", ["a"], ["a", "n"], [], ["n"], []],
    ["an item removed elsewhere leaves", ["a", "b"], ["a"], [], [], ["b"]],
    ["a first look reads everything", [], ["a", "b"], [], ["a", "b"], []],
    ["an item the list saved while the store was read stays", ["a", "new"], ["a"], ["new"], [], []],
    ["an item the list removed while the store was read is not read again", ["a"], ["a", "old"], ["old"], [], []],
  ])("%s", (_, known, stored, meanwhile, unseen, gone) => {
    expect(listingDiff(new Set(known), stored, new Set(meanwhile))).toEqual({ unseen, gone });
  });
});
