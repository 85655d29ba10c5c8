import { describe, expect, it } from "vitest";
import { cutWithFade } from "./auditionCut";

describe("cutting a hit for a kit audition", () => {
  const ones = (n: number) => new Float32Array(n).fill(1);

  it("keeps the first 330 ms and fades its last 5 ms to silence", () => {
    const cut = cutWithFade(ones(44100), 44100, 0.33, 0.005);
    expect(cut.length).toBe(14553);
    const fadeStart = 14553 - 221;
    expect(cut[fadeStart - 1]).toBe(1);
    expect(cut[fadeStart]).toBeCloseTo(220 / 221, 6);
    expect(cut[14552]).toBe(0);
    for (let i = fadeStart + 1; i < cut.length; i++) expect(cut[i]).toBeLessThan(cut[i - 1]);
  });

  it("leaves a hit shorter than the cut whole and does not touch the original", () => {
    const short = ones(1000);
    const cut = cutWithFade(short, 44100, 0.33, 0.005);
    expect(Array.from(cut)).toEqual(Array.from(short));
    cut[0] = 0;
    expect(short[0]).toBe(1);
  });
});
