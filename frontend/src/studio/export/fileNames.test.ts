import { describe, expect, it } from "vitest";
import { drumFileName, presetFileNames } from "./fileNames";

describe("Microtonic file names", () => {
  it.each([
    ["My/Kit", false, 1, ["My_Kit 1-8.mtpreset", "My_Kit 9-16.mtpreset"]],
    ["My/Kit", false, 2, ["My_Kit (2) 1-8.mtpreset", "My_Kit (2) 9-16.mtpreset"]],
    ["Kit 2026-05-14", true, 99, ["Kit 2026-05-14 (99) 1-8.mtpreset", "Kit 2026-05-14 (99) 9-16.mtpreset", "Kit 2026-05-14 (99) 1-8 B.mtpreset", "Kit 2026-05-14 (99) 9-16 B.mtpreset"]],
    ['a\\/:*?"<>|b\r\nc', false, 1, ["a_b_c 1-8.mtpreset", "a_b_c 9-16.mtpreset"]],
    ["  <Kit>  ", false, 1, ["_Kit_ 1-8.mtpreset", "_Kit_ 9-16.mtpreset"]],
    ["   ", false, 1, ["Kit 1-8.mtpreset", "Kit 9-16.mtpreset"]],
  ])("%j with B %s, copy %i, saves as %j", (kit, withB, copy, names) => {
    expect(presetFileNames(kit, withB, copy)).toEqual(names);
  });

  it.each([
    ["Kick", "Kick.mtdrum"],
    ['Big "Boom"', "Big _Boom_.mtdrum"],
    ["", "Sound.mtdrum"],
    ["AC/DC", "AC_DC.mtdrum"],
  ])("the drum %j saves as %j", (name, file) => {
    expect(drumFileName(name)).toBe(file);
  });
});
