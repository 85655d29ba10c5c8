import { describe, expect, it } from "vitest";
import { clampPage, pageCount, pageItems } from "./paging";

const numbers = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

describe("paging", () => {
  it.each([
    [0, 1],
    [1, 1],
    [10, 1],
    [11, 2],
    [10_000, 1000],
  ])("%i items fill %i pages", (total, pages) => expect(pageCount(total)).toBe(pages));

  it.each([
    ["the page asked for", 2, 25, 2],
    ["the last page when the list shrank under it", 3, 15, 2],
    ["the first page of an empty list", 4, 0, 1],
    ["the first page for nonsense", Number.NaN, 25, 1],
    ["the first page for zero", 0, 25, 1],
  ])("gives %s", (_, page, total, expected) => expect(clampPage(page, total)).toBe(expected));

  it.each([
    [1, numbers(10)],
    [3, [21, 22, 23, 24, 25]],
    [9, [21, 22, 23, 24, 25]],
  ])("page %i of 25 items holds %j", (page, expected) => expect(pageItems(numbers(25), page)).toEqual(expected));
});
