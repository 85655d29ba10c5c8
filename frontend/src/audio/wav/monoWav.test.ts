/// <reference types="node" />
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { encodeMonoWav, toPcm16 } from "./monoWav";

// sox is the independent writer these bytes are checked against. It scales by 32768 on both
// sides and rounds (clipping +1.0 to 32767), where this writer scales positives by 32767 and
// truncates, so the comparison with sox uses values on which both rules land on the same
// integer; the values where they part are checked against a hand-computed table.

const folder = mkdtempSync(join(tmpdir(), "voltane-wav-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

function soxWav(samples: readonly number[], sampleRate: number): Uint8Array {
  const raw = join(folder, "in.raw");
  const wav = join(folder, "out.wav");
  writeFileSync(raw, new Uint8Array(new Float32Array(samples).buffer));
  // -D: no dither, so every sample is the plain conversion of its float.
  execFileSync("sox", ["-D", "-V1", "-t", "f32", "-r", String(sampleRate), "-c", "1", raw, "-b", "16", wav]);
  return new Uint8Array(readFileSync(wav));
}

const k = (n: number) => n / 32768;

describe("the mono WAV writer", () => {
  it.each([
    [44100, 3],
    [23438, 1000],
    [48000, 0],
  ])("writes the same 44-byte header as sox at %i Hz for %i samples", (rate, count) => {
    const samples = Array.from({ length: count }, (_, i) => Math.sin(i / 10) / 2);
    const ours = encodeMonoWav(new Float32Array(samples), rate);
    const theirs = soxWav(samples, rate);
    expect(ours.length).toBe(44 + 2 * count);
    expect(theirs.length).toBe(ours.length);
    expect(Array.from(ours.subarray(0, 44))).toEqual(Array.from(theirs.subarray(0, 44)));
  });

  it("writes the data bytes sox writes where both conversions agree", () => {
    // Exact negative multiples of 1/32768, both ends, clamped values, and positives a quarter
    // step above a multiple (small enough that 32767 × x still truncates to that multiple).
    const samples = [0, -1, 1, -1.5, 1.5, k(-1), k(-2), k(-12345), k(-32767), k(0.25), k(1.25), k(7000.25), -0];
    const ours = encodeMonoWav(new Float32Array(samples), 44100);
    const theirs = soxWav(samples, 44100);
    expect(Array.from(ours.subarray(44))).toEqual(Array.from(theirs.subarray(44)));
  });

  it.each([
    // x, the 16-bit value: positives × 32767, negatives × 32768, fraction dropped toward zero
    [0.5, 16383],
    [-0.5, -16384],
    [0.99999, 32766],
    [k(1.75), 1],
    [k(-1.75), -1],
    [-0.000001, 0],
    [2, 32767],
    [-2, -32768],
    [Number.NaN, 0],
  ])("converts %f to %i", (x, expected) => {
    expect(toPcm16(x)).toBe(expected);
    const bytes = encodeMonoWav(new Float32Array([x]), 44100);
    expect(new DataView(bytes.buffer).getInt16(44, true)).toBe(expected);
  });
});
