/// <reference types="node" />
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { readStereoWav } from "./stereoWav";

// sox writes the WAVs: an independent writer for every sample format a saved recording may have.

const folder = mkdtempSync(join(tmpdir(), "voltane-stereo-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** Interleaved left/right frames that every format holds exactly (multiples of 1/32768). */
const FRAMES = [0, 0, 0.5, -0.5, -1, 0.25, 16383 / 32768, -12345 / 32768, 1 / 32768, -1 / 32768];

function soxWav(encoding: string, bits: number, rate: number): Uint8Array {
  const raw = join(folder, "in.f32");
  const wav = join(folder, `out-${encoding}-${bits}.wav`);
  writeFileSync(raw, new Uint8Array(new Float32Array(FRAMES).buffer));
  execFileSync("sox", ["-D", "-V1", "-t", "f32", "-r", String(rate), "-c", "2", raw, "-e", encoding, "-b", String(bits), wav]);
  return new Uint8Array(readFileSync(wav));
}

describe("reading a backup recording for playback", () => {
  it.each([
    ["signed-integer", 16],
    ["signed-integer", 24],
    ["signed-integer", 32],
    ["floating-point", 32],
  ])("reads %s %i-bit stereo sample for sample", (encoding, bits) => {
    const recording = readStereoWav(soxWav(encoding, bits, 48000));
    expect(recording.sampleRate).toBe(48000);
    expect(recording.frames).toBe(FRAMES.length / 2);
    expect(Array.from(recording.samples)).toEqual(FRAMES);
  });

  it.each([
    ["a text file", new TextEncoder().encode("hello, this is not audio"), "isn't a WAV file"],
    ["a WAV without data", riff([chunk("fmt ", fmt(1, 2, 48000, 24))]), "isn't a WAV file"],
    ["a mono WAV", riff([chunk("fmt ", fmt(1, 1, 48000, 16)), chunk("data", new Uint8Array(4))]), "has 1 channels"],
    ["an 8-bit WAV", riff([chunk("fmt ", fmt(1, 2, 48000, 8)), chunk("data", new Uint8Array(4))]), "8-bit"],
  ])("refuses %s", (_, bytes, why) => {
    expect(() => readStereoWav(bytes)).toThrow(why);
  });

  it("reads data whose size says 0 to the end of the file", () => {
    const data = new Uint8Array([0, 0x40, 0, 0xc0]); // 16-bit 0.5, -0.5
    const bytes = riff([chunk("fmt ", fmt(1, 2, 44100, 16)), chunk("data", data, 0)]);
    expect(Array.from(readStereoWav(bytes).samples)).toEqual([0.5, -0.5]);
  });
});

function fmt(tag: number, channels: number, rate: number, bits: number): Uint8Array {
  const view = new DataView(new ArrayBuffer(16));
  view.setUint16(0, tag, true);
  view.setUint16(2, channels, true);
  view.setUint32(4, rate, true);
  view.setUint32(8, (rate * channels * bits) / 8, true);
  view.setUint16(12, (channels * bits) / 8, true);
  view.setUint16(14, bits, true);
  return new Uint8Array(view.buffer);
}

function chunk(id: string, body: Uint8Array, declared = body.length): Uint8Array {
  const out = new Uint8Array(8 + body.length);
  out.set(new TextEncoder().encode(id));
  new DataView(out.buffer).setUint32(4, declared, true);
  out.set(body, 8);
  return out;
}

function riff(chunks: Uint8Array[]): Uint8Array {
  const body = chunks.reduce((all, c) => Uint8Array.from([...all, ...c]), new TextEncoder().encode("WAVE"));
  return Uint8Array.from([...chunk("RIFF", body)]);
}
