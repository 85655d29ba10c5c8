import { describe, expect, it } from "vitest";
import chonk from "./fixtures/chonk.mtpreset?raw";
import preset from "./fixtures/default.mtpreset?raw";
import {
  MAX_IMPORT_BYTES,
  isWholePreset,
  mtdrumName,
  normaliseMicrotonicText,
  splitPresetBlocks,
  textByteLength,
  tooLargeForImport,
} from "./microtonic";

const drum = (name: string, freq: number) => `Name: "${name}"\nOscWave: "Sine"\nOscFreq: "${freq} Hz"`;

describe("normaliseMicrotonicText", () => {
  it.each([
    ["OscFreq=48 Hz", "OscFreq: 48 Hz"],
    ["\tOsc_Wave2 = Sine", "\tOsc_Wave2: Sine"],
    ['Name="Kick = big"', 'Name: "Kick = big"'],
    ["OscFreq: 48 Hz", "OscFreq: 48 Hz"],
    ["2Osc=1", "2Osc=1"],
    ["Osc Freq=1", "Osc Freq=1"],
    ["=1", "=1"],
    ["a=b\r\nc=d", "a: b\nc: d"],
  ])("turns %j into %j", (text, normalised) => {
    expect(normaliseMicrotonicText(text)).toBe(normalised);
  });
});

describe("mtdrumName", () => {
  it.each([
    ['Name: "SC BD Toxyk"', "SC BD Toxyk"],
    ["Name = Kick", "Kick"],
    ['\t\tName:   "  Snare 2  "  ', "Snare 2"],
    ["MicrotonicDrumPatchV3: {\n\tName: Clap\n\tOscWave: Sine\n}", "Clap"],
    ['Name: ""', ""],
    ["OscWave: Sine", null],
    ["Names: Kick", null],
    ["name: Kick", null],
  ])("reads %j as %j", (text, name) => {
    expect(mtdrumName(text)).toBe(name);
  });
});

describe("splitPresetBlocks", () => {
  it.each([
    ["default", preset, ["SC BD Toxyk", "RD GSn", "LV HH HT", "LV HH HT", "VT-808 CP", "SC BD Schmack", "SC SD Zeroto9 Short", "VT-LM2 Cabasa"]],
    ["chonk", chonk, ["VT-MRK BD To Tom Tom", "RD SnappySnare", "SC CH Gringo", "SC CY Martini", "VT-808 CP", "SC SD Zeroto9 Short", "VT-DMX Ride", "VT-LM2 Cabasa"]],
  ])("splits the %s preset into its 8 drums and nothing else", (_file, text, names) => {
    const blocks = splitPresetBlocks(text);
    expect(blocks.map((b) => b.name)).toEqual(names);
    for (const block of blocks) {
      expect(block.text).toMatch(/^\s*Name: /);
      expect(block.text).not.toContain("\r");
      expect(block.text.match(/OscFreq: /g)).toHaveLength(1);
      expect(block.text.match(/ModVel: /g)).toHaveLength(1);
    }
    expect(blocks.some((b) => b.text.includes("MicrotonicPresetV3"))).toBe(false);
  });

  it("leaves out a header before the first drum", () => {
    const text = `Header=1\nTempo=120\n${drum("Kick", 50)}\n${drum("Snare", 200)}`;
    expect(splitPresetBlocks(text)).toEqual([
      { name: "Kick", text: 'Name: "Kick"\nOscWave: "Sine"\nOscFreq: "50 Hz"' },
      { name: "Snare", text: 'Name: "Snare"\nOscWave: "Sine"\nOscFreq: "200 Hz"' },
    ]);
  });

  it("takes a text without any Name line as one nameless block, normalised", () => {
    expect(splitPresetBlocks("OscWave=Saw\r\nOscFreq=50")).toEqual([{ name: "", text: "OscWave: Saw\nOscFreq: 50" }]);
  });
});

describe("isWholePreset", () => {
  it.each([
    ["a real preset", preset, true],
    ["two drums with = lines", "Name=Kick\nOscWave=Sine\nName=Snare\nOscWave=Saw", true],
    ["one drum", drum("Kick", 50), false],
    ["one drum after a header", `MicrotonicDrumPatchV3: {\n${drum("Kick", 50)}\n}`, false],
    ["a drum without a name", "OscWave: Sine", false],
  ])("says %s is a whole preset: %s", (_what, text, whole) => {
    expect(isWholePreset(text)).toBe(whole);
  });
});

describe("import size", () => {
  it("refuses more than 1 MiB", () => {
    expect([0, MAX_IMPORT_BYTES, MAX_IMPORT_BYTES + 1].map(tooLargeForImport)).toEqual([false, false, true]);
  });

  it("measures a pasted text in UTF-8 bytes", () => {
    expect(textByteLength("Name: Kick")).toBe(10);
    expect(textByteLength("Name: Bässdrüm ∞")).toBe(20);
    expect(tooLargeForImport(textByteLength("é".repeat(MAX_IMPORT_BYTES / 2 + 1)))).toBe(true);
  });
});
