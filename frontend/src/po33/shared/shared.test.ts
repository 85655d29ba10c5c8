import { describe, expect, it } from "vitest";
import { CommandError } from "../../ipc";
import { binaryAnswer } from "./binary";
import { classifyChannels } from "./channels";
import { cleanExportName } from "./exportName";
import { po33ErrorText } from "./errorTexts";
import { toPo33Error } from "./po33Error";
import { progressFor } from "./progress";
import { wavDuration, wavLayout, writeStereoWav24 } from "./stereoWav";

const tone = (frames: number, hz: number, gain = 0.5, rate = 48000) => Float32Array.from({ length: frames }, (_, i) => gain * Math.sin((2 * Math.PI * hz * i) / rate));

describe("classifyChannels", () => {
  const left = tone(4800, 440);
  it.each([
    ["no samples", new Float32Array(0), new Float32Array(0), "silent"],
    ["both below 0.00001 RMS", new Float32Array(100).fill(0.000005), new Float32Array(100).fill(-0.000005), "silent"],
    ["identical channels", left, left.slice(), "same-channels"],
    ["right at 0.5 % of the left", left, tone(4800, 550, 0.0025), "one-channel-silent"],
    ["left silent", new Float32Array(4800), left, "one-channel-silent"],
    ["same signal at another level", left, tone(4800, 440, 0.3), "same-channels"],
    ["different tones", left, tone(4800, 660), "stereo"],
  ])("%s", (_, l, r, expected) => {
    expect(classifyChannels(l, r)).toBe(expected);
  });
});

describe("writeStereoWav24", () => {
  it("writes the 24-bit stereo header and clamped, scaled samples as long as the shorter channel", () => {
    const wav = writeStereoWav24(Float32Array.of(1, -1, 0.5, 2), Float32Array.of(-2, 0, -0.5), 44100);
    const view = new DataView(wav.buffer);
    expect(new TextDecoder().decode(wav.subarray(0, 4))).toBe("RIFF");
    expect([view.getUint16(20, true), view.getUint16(22, true), view.getUint32(24, true), view.getUint32(28, true), view.getUint16(32, true), view.getUint16(34, true)]).toEqual([1, 2, 44100, 264600, 6, 24]);
    expect(view.getUint32(40, true)).toBe(18);
    expect(wav.length).toBe(44 + 18);
    const sample = (i: number) => (view.getUint8(44 + 3 * i) | (view.getUint8(45 + 3 * i) << 8) | (view.getInt8(46 + 3 * i) << 16));
    expect([0, 1, 2, 3, 4, 5].map(sample)).toEqual([8388607, -8388608, -8388608, 0, 4194304, -4194304]);
    expect(wavDuration(wav)).toBeCloseTo(3 / 44100, 12);
  });

  it("reads frames and rate past other chunks and from an open-ended data chunk", () => {
    const wav = writeStereoWav24(new Float32Array(480), new Float32Array(480), 48000);
    const withList = new Uint8Array(wav.length + 10);
    withList.set(wav.subarray(0, 36));
    withList.set([0x4c, 0x49, 0x53, 0x54, 1, 0, 0, 0, 7, 0], 36); // "LIST", odd size, one pad byte
    withList.set(wav.subarray(36), 46);
    new DataView(withList.buffer).setUint32(50, 0, true);
    expect(wavLayout(withList)?.frames).toBe(480);
    expect(wavDuration(withList)).toBeCloseTo(0.01, 9);
    expect(wavDuration(new TextEncoder().encode("ID3 not a wav"))).toBe(0);
  });
});

describe("cleanExportName", () => {
  it.each([
    ['a\\b/c:d*e?f"g<h>i|j', 'a_b_c_d_e_f_g_h_i_j'],
    ["", "po33-backup"],
    ["tab\there\u0000nul\u007f", "tab_here_nul_"],
    ["..hidden", "__hidden"],
    ["Backup 3 Mar 2026, 10:15", "Backup 3 Mar 2026, 10_15"],
  ])("%j → %j", (name, cleaned) => {
    expect(cleanExportName(name)).toBe(cleaned);
  });

  it("cuts a long name at a character boundary to 255 bytes and keeps its suffix", () => {
    const name = cleanExportName("é".repeat(200), "-sound-001-provisional.wav");
    expect(new TextEncoder().encode(name).length).toBeLessThanOrEqual(255);
    expect(name.endsWith("-sound-001-provisional.wav")).toBe(true);
    expect(name).toBe("é".repeat(114) + "-sound-001-provisional.wav");
    const whole = cleanExportName("🎛".repeat(100) + ".wav");
    expect(whole).toBe("🎛".repeat(62) + ".wav");
  });
});

describe("po33ErrorText", () => {
  it("words a take and a file differently where the advice differs", () => {
    expect(po33ErrorText("mono", "take").text).toMatch(/^PO-33 backups need a stereo line in/);
    expect(po33ErrorText("mono", "file")).toEqual({ title: "Can't Read This File", text: expect.stringMatching(/^This recording has one channel, and a PO\u201133 backup needs both/) });
    expect(po33ErrorText("not-found", "file").text).toMatch(/^This WAV doesn't hold a complete backup/);
    expect(po33ErrorText("not-found", "file").title).toBeUndefined();
    expect(po33ErrorText("internal", "file")).toEqual({ title: "Couldn't Decode", text: expect.stringMatching(/^This recording couldn't be decoded on your phone/) });
    expect(po33ErrorText("no-memory", "file").title).toBe("Couldn't Decode");
    expect(po33ErrorText("sample-rate", "file").title).toBe("Can't Read This File");
  });

  it("reads an unknown code as internal", () => {
    for (const code of ["bogus", "constructor", "toString"]) expect(po33ErrorText(code, "take").text).toBe("That didn't work on this device, and nothing was changed. Try again.");
  });
});

describe("answers", () => {
  it("takes bytes as a Uint8Array, a buffer or a list of numbers, and refuses anything else", () => {
    expect(binaryAnswer("c", [1, 2, 255])).toEqual(Uint8Array.of(1, 2, 255));
    expect(binaryAnswer("c", Uint8Array.of(3).buffer)).toEqual(Uint8Array.of(3));
    expect(() => binaryAnswer("c", [1, 256])).toThrow("unexpected response");
    expect(() => binaryAnswer("c", { bytes: 1 })).toThrow("unexpected response");
  });

  it("keeps a structured failure's code and take, and calls anything else internal", () => {
    const failure = toPo33Error(new CommandError("po33_decode_take", { kind: "po33", code: "takes-incomplete", detail: "no join", take: 4 }));
    expect([failure.code, failure.detail, failure.take, failure.message]).toEqual(["takes-incomplete", "no join", 4, "takes-incomplete: no join"]);
    expect(toPo33Error(new Error("lost")).code).toBe("internal");
  });

  it("follows only its own request's progress", () => {
    expect(progressFor("a", { request: "a", stage: "demodulating", fraction: 0.4 })).toEqual({ stage: "demodulating", fraction: 0.4 });
    expect(progressFor("a", { request: "b", stage: "demodulating", fraction: 0.4 })).toBeNull();
    expect(progressFor("a", { request: "a", stage: "dancing", fraction: 0.4 })).toBeNull();
  });
});
