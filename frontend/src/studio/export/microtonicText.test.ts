import { describe, expect, it } from "vitest";
import { factoryDocument } from "../model/factory";
import { defaultParams } from "../model/params";
import type { Params } from "../model/types";
import { kitPresetTexts } from "./kitPresets";
import { drumText, presetDrumName, presetText } from "./microtonicText";
import houseA1 from "./fixtures/House Kit 1-8.mtpreset?raw";
import houseA2 from "./fixtures/House Kit 9-16.mtpreset?raw";
import houseB1 from "./fixtures/House Kit 1-8 B.mtpreset?raw";
import houseB2 from "./fixtures/House Kit 9-16 B.mtpreset?raw";
import kickDrum from "./fixtures/Kick.mtdrum?raw";
import shakerDrum from "./fixtures/Shaker.mtdrum?raw";
import houseParams from "./fixtures/house-kit-params.json";

// The fixtures were written by fixtures/write_house_kit_presets.py, which computes every value
// on its own from the factory parameters.

const doc = factoryDocument();

describe("the House Kit for Microtonic", () => {
  it("makes the expected presets, byte for byte, with and without the B ends", () => {
    expect(kitPresetTexts(doc, false)).toEqual([houseA1, houseA2]);
    expect(kitPresetTexts(doc, true)).toEqual([houseA1, houseA2, houseB1, houseB2]);
  });

  it("makes the expected drum patches of end A", () => {
    expect(drumText(doc.kit[0].left)).toBe(kickDrum);
    // Its noise envelope is linear, written 1.5 times shorter.
    expect(drumText(doc.kit[13].left)).toBe(shakerDrum);
  });

  it("was written from the kit's own values", () => {
    expect(houseParams.map((s) => ({ name: s.name, a: s.a, b: s.b }))).toEqual(
      doc.kit.map((sound, i) => ({ name: doc.voiceNames[i], a: sound.left, b: sound.right })),
    );
  });
});

const line = (text: string, field: string) => text.split("\r\n").find((l) => l.trim().startsWith(`${field}:`))?.trim();
const end = (changes: Partial<Params>): Params => ({ ...defaultParams(), ...changes });
const presetLine = (changes: Partial<Params>, field: string) => line(presetText([{ index: 0, name: "x", end: end(changes) }]), field);
const drumLine = (changes: Partial<Params>, field: string) => line(drumText(end(changes)), field);

describe("Microtonic's number forms", () => {
  it.each([
    // changes, field, in a preset, in a drum patch
    [{ mix: 0.1 }, "Mix", 'Mix: "90.0 / 10.0"', "Mix: 90.00000000 / 10.00000000"],
    [{ mix: 0.35 }, "Mix", 'Mix: "65.0 / 35.0"', "Mix: 65.00000000 / 35.00000000"],
    [{ modMode: 0, modRate: 0 }, "ModRate", 'ModRate: "inf ms"', "ModRate: inf ms"],
    [{ modMode: 0.5, modRate: 0 }, "ModRate", 'ModRate: "0.0 Hz"', "ModRate: 0.00000000 Hz"],
    [{ modMode: 1, modRate: 1 }, "ModRate", 'ModRate: "20000.0 Hz"', "ModRate: 20000.00000000 Hz"],
    [{ modMode: 0, modAmt: 0.25 }, "ModAmt", 'ModAmt: "-48.0 sm"', "ModAmt: -48.00000000 sm"],
    [{ modMode: 0.5, modAmt: 0.5 }, "ModAmt", 'ModAmt: "0.0 sm"', "ModAmt: +0.00000000 sm"],
    [{ eqGain: 0.25 }, "EQGain", 'EQGain: "-20.0 dB"', "EQGain: -20.00000000 dB"],
    [{ eqGain: 0.6 }, "EQGain", 'EQGain: "8.0 dB"', "EQGain: +8.00000000 dB"],
    [{ oscFreq: 0.5 }, "OscFreq", 'OscFreq: "632.4555 Hz"', "OscFreq: 632.45553203 Hz"],
    [{ oscAtk: 0 }, "OscAtk", 'OscAtk: "0.0 ms"', "OscAtk: 0.00000000 ms"],
    [{ level: 0 }, "Level", 'Level: "-248.7 dB"', "Level: -248.70000000 dB"],
    [{ nenvMod: 0.5, nenvDcy: 1 / 3 }, "NEnvDcy", 'NEnvDcy: "66.6667 ms"', "NEnvDcy: 66.66666667 ms"],
    [{ oscVel: 0.25 }, "OscVel", 'OscVel: "50.0%"', "OscVel: 50.00000000%"],
    [{ nfilQ: 0.4 }, "NFilQ", 'NFilQ: "10.0"', "NFilQ: 10.00000000"],
    [{ oscWave: 0.6 }, "OscWave", 'OscWave: "Triangle"', "OscWave: Triangle"],
    [{ nenvMod: 0.5 }, "NEnvMod", 'NEnvMod: "Linear"', "NEnvMod: Linear"],
  ] as const)("%o writes %s as %s and %s", (changes, field, preset, drum) => {
    expect(presetLine(changes, field)).toBe(preset);
    expect(drumLine(changes, field)).toBe(drum);
  });

  it("leaves the preset-only fields out of a drum patch", () => {
    expect(drumLine({}, "Output")).toBeUndefined();
    expect(drumLine({}, "Choke")).toBeUndefined();
    expect(drumText(defaultParams()).split("\r\n")).toHaveLength(1 + 23 + 1 + 1);
  });
});

describe("drum names in a preset", () => {
  it.each([
    [4, "Kick", "Kick"],
    [2, "", "Sound 03"],
    [15, "  ", "Sound 16"],
    [0, 'Big "Boom"', "Big  Boom"],
    [0, '"', "Sound"],
    [0, "two\r\nlines", "two  lines"],
  ])("sound %i named %j is called %j", (index, name, expected) => {
    expect(presetDrumName(index, name)).toBe(expected);
  });
});
