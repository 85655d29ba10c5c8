import { describe, expect, it } from "vitest";
import { waveformPeaks } from "./waveformPeaks";

describe("waveformPeaks", () => {
  it("gives each column the extremes of its stretch, and a short sound a sample per column", () => {
    const { low, high } = waveformPeaks(Float32Array.from([0, 0.5, -0.25, 1, -1, 0.1]), 3);
    expect(Array.from(low)).toEqual([0, -0.25, -1]);
    expect(Array.from(high)).toEqual([0.5, 1, 0.1].map(Math.fround));
    expect(Array.from(waveformPeaks(Float32Array.from([0.5, -0.5]), 4).high)).toEqual([0.5, 0.5, -0.5, -0.5]);
    expect(Array.from(waveformPeaks(new Float32Array(0), 2).high)).toEqual([0, 0]);
  });
});
