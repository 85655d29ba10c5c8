import { describe, expect, it } from "vitest";
import { clampStep, MasterVolume, parseMasterVolume, stepToDecibels, stepToGain } from "./masterVolume";
import { useStorage } from "../shell/prefs/storage";

describe("master volume", () => {
  it.each([
    [null, 16],
    ["0", 16],
    ["17", 16],
    ["3.5", 16],
    ["loud", 16],
    ["1", 1],
    ["9", 9],
  ])("stored %s loads as step %s", (text, step) => {
    expect(parseMasterVolume(text)).toBe(step);
  });

  it("gives 2.5 dB per step with unity at 16", () => {
    expect(stepToDecibels(1)).toBe(-37.5);
    expect(stepToGain(16)).toBe(1);
    expect(20 * Math.log10(stepToGain(1))).toBeCloseTo(-37.5, 10);
    expect(stepToGain(15) / stepToGain(14)).toBeCloseTo(Math.pow(10, 2.5 / 20), 12);
  });

  it("clamps and rounds what is set, and stores it", () => {
    const stored = new Map<string, string>();
    useStorage({ getItem: (k) => stored.get(k) ?? null, setItem: (k, v) => void stored.set(k, v), removeItem: (k) => void stored.delete(k) });
    const volume = new MasterVolume(16);
    expect([0, 3.5, 3.4, 40, Number.NaN].map((s) => (volume.setStep(s), volume.getStep()))).toEqual([1, 4, 3, 16, 16]);
    expect(stored.get("po_master_volume")).toBe("16");
    expect(clampStep(-2)).toBe(1);
    useStorage(undefined);
  });
});
