import { describe, expect, it } from "vitest";
import type { RecycleEntry } from "../client";
import { expiryText } from "./expiry";
import { emptyBinQuestion, emptyBinResult, summaryText } from "./binTexts";
import { sizeText } from "./sizeText";

const DAY = 86_400_000;
const NOW = 1_800_000_000_000;
const entry = (daysAgo: number, extra: Partial<RecycleEntry> = {}) => ({ deletedAt: NOW - daysAgo * DAY, pinned: false, ...extra }) as RecycleEntry;

describe("a bin row's expiry", () => {
  it.each([
    [0, "Expires in 30 days"],
    [28.2, "Expires in 2 days"],
    [29.5, "Expires tomorrow"],
    [30, "Expires today"],
    [31, "Expires today"],
  ])("deleted %s days ago reads %j", (daysAgo, text) => expect(expiryText(entry(daysAgo), NOW, false)).toBe(text));

  it("counts from an import expiry when the entry has one", () => {
    expect(expiryText(entry(1, { importExpiresAt: NOW + 5 * DAY }), NOW, false)).toBe("Expires in 5 days");
  });

  it("says a pinned entry is pinned and a held one is kept, before any date", () => {
    expect(expiryText(entry(31, { pinned: true }), NOW, true)).toBe("Pinned");
    expect(expiryText(entry(31), NOW, true)).toBe("Kept for an unfinished restore");
  });
});

describe("sizes", () => {
  it.each([
    [0, "0 B"], [999, "999 B"], [1000, "1.0 KB"], [99_940, "99.9 KB"], [99_960, "100 KB"], [123_456, "123 KB"],
    [999_600, "1.0 MB"], [1_500_000, "1.5 MB"], [42_000_000_000, "42.0 GB"], [2_500_000_000_000, "2.5 TB"], [5e15, "5000 TB"],
  ])("%d bytes read %j", (bytes, text) => expect(sizeText(bytes)).toBe(text));
});

describe("the bin's counted texts", () => {
  it("sums up one item and several", () => {
    expect(summaryText(1, 532)).toBe("1 item, 532 B in total.");
    expect(summaryText(1000, 1_250_000)).toBe("1000 items, 1.3 MB in total.");
  });

  it.each([
    [1, 0, ["Delete 1 item for good? This can’t be undone."]],
    [3, 1, ["Delete 3 items for good? This can’t be undone.", "1 pinned item stays in the bin."]],
    [4, 2, ["Delete 4 items for good? This can’t be undone.", "2 pinned items stay in the bin."]],
  ])("asks before deleting %d with %d pinned", (deleting, pinned, lines) => expect(emptyBinQuestion(deleting, pinned)).toEqual(lines));

  it.each([
    [["a"], [], ["Deleted 1 item for good."]],
    [["a", "b"], ["c", "d"], ["Deleted 2 items for good.", "2 items stay: an unfinished restore still needs them."]],
  ])("reports deleting %j with %j held", (deleted, held, lines) => {
    expect(emptyBinResult({ deleted, held, pinned: [], notFound: [], objectsRemoved: 0, bytesFreed: 0 })).toEqual(lines);
  });
});
