import { describe, expect, it } from "vitest";
import { parseFontScale, parseOnUnlessFalse, parsePathList } from "./parse";

describe("parseFontScale", () => {
  it.each([
    [null, 1],
    ["", 1],
    ["2", 1],
    ["abc", 1],
    ["0.8", 1],
    ["0.85", 0.85],
    ["1.25", 1.25],
    ["1.5", 1.5],
    ["1.51", 1],
  ])("%s loads as %s", (text, expected) => {
    expect(parseFontScale(text)).toBe(expected);
  });
});

describe("other preference rules", () => {
  it("keeps the update check on for anything but 'false'", () => {
    expect([null, "true", "0", "False", "false"].map(parseOnUnlessFalse)).toEqual([true, true, true, true, false]);
  });

  it("accepts only a JSON list of strings as pinned paths", () => {
    expect(parsePathList('["/studio","/library"]')).toEqual(["/studio", "/library"]);
    expect(parsePathList('["/studio",3]')).toBeNull();
    expect(parsePathList("{")).toBeNull();
  });
});
