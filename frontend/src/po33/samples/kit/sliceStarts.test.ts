import { describe, expect, it } from "vitest";
import { parseSliceStarts, sliceStartsText, TOO_MANY_SLICES, UNREADABLE_SLICES } from "./sliceStarts";

describe("slice starts", () => {
  it.each([
    { text: "", result: { ok: true, slices: [] } },
    { text: "0.5, 0 , 0.25", result: { ok: true, slices: [{ start: 0, end: 25 }, { start: 25, end: 50 }, { start: 50, end: 100 }] } },
    { text: "0.2 0.2 3", result: { ok: true, slices: [{ start: 20, end: 100 }] } },
    { text: "0, soon", result: { ok: false, message: UNREADABLE_SLICES } },
    { text: "-1", result: { ok: false, message: UNREADABLE_SLICES } },
    { text: Array.from({ length: 17 }, (_, k) => k / 20).join(","), result: { ok: false, message: TOO_MANY_SLICES } },
  ])("reads “$text”", ({ text, result }) => {
    expect(parseSliceStarts(text, 100, 100)).toEqual(result);
  });

  it("writes the slices back as the text that makes them", () => {
    const parsed = parseSliceStarts("0, 0.125, 0.5", 48000, 48000);
    expect(parsed.ok && sliceStartsText(parsed.slices, 48000)).toBe("0, 0.125, 0.5");
  });
});
