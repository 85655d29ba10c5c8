import { describe, expect, it } from "vitest";
import { cleanSoundName, soundDisplayName } from "./soundName";

describe("sound names", () => {
  it.each([
    ["  Kick  ", "Kick"],
    ["A very long name indeed", "A very long name"],
    ["Fifteen chars x  tail", "Fifteen chars x"],
    ["", ""],
    [3, ""],
    [null, ""],
    [undefined, ""],
  ])("stores %j as %j", (raw, stored) => {
    expect(cleanSoundName(raw)).toBe(stored);
  });

  it("shows a sound without a name by its number", () => {
    expect([soundDisplayName(0, ""), soundDisplayName(15, ""), soundDisplayName(2, "Snare")]).toEqual(["Sound 01", "Sound 16", "Snare"]);
  });
});
