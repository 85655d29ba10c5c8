import { describe, expect, it } from "vitest";
import { memoryTexts, sampleMemory } from "./sampleMemory";

const slots = (count: number, frames: number, framesWithoutLongSample = frames) =>
  Array.from({ length: count }, () => ({ frames, framesWithoutLongSample }));

describe("sampleMemory", () => {
  it.each([
    { what: "16 slots of 2 s fill it exactly", costs: slots(16, 96000), used: 40, over: false },
    { what: "one millisecond more is over", costs: [...slots(15, 96000), ...slots(1, 96048)], used: 40.001, over: true },
    { what: "an empty kit costs nothing", costs: [], used: 0, over: false },
    { what: "each slot costs half a second more", costs: slots(2, 48000), used: 3, over: false },
  ])("$what", ({ costs, used, over }) => {
    const memory = sampleMemory(costs);
    expect(memory.usedSeconds).toBeCloseTo(used, 9);
    expect(memory.over).toBe(over);
  });

  it("says what Long Sample frees up only when it saves something", () => {
    expect(memoryTexts(sampleMemory(slots(2, 48000, 96000)))).toEqual({ used: "3.0 of 40 s", saving: " Long Sample frees up 2.0 s." });
    expect(memoryTexts(sampleMemory(slots(1, 60000)))).toEqual({ used: "1.8 of 40 s", saving: null });
  });
});
