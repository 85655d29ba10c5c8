import { describe, expect, it } from "vitest";
import { wavSampleRate } from "./recordingSamples";

/** A RIFF/WAVE file's bytes with the given chunks before its "fmt " chunk. */
function wav(rate: number, before: [string, number][] = []): Uint8Array {
  const parts: number[] = [];
  const text = (s: string) => parts.push(...[...s].map((c) => c.charCodeAt(0)));
  const u32 = (n: number) => parts.push(n & 255, (n >> 8) & 255, (n >> 16) & 255, (n >>> 24) & 255);
  text("RIFF");
  u32(0);
  text("WAVE");
  for (const [id, size] of before) {
    text(id);
    u32(size);
    parts.push(...new Array(size + (size & 1)).fill(0));
  }
  text("fmt ");
  u32(16);
  parts.push(1, 0, 1, 0);
  u32(rate);
  u32(rate * 2);
  parts.push(2, 0, 16, 0);
  return new Uint8Array(parts);
}

describe("a WAV file's own sample rate", () => {
  it.each<[string, Uint8Array, number | null]>([
    ["a plain file", wav(48000), 48000],
    ["after other chunks, one of odd size", wav(22050, [["LIST", 5], ["bext", 12]]), 22050],
    ["not a WAV", new TextEncoder().encode("ID3 this is an mp3 file"), null],
    ["a file cut inside its header", wav(44100).subarray(0, 26), null],
    ["a file with no fmt chunk", wav(44100, [["data", 400]]).subarray(0, 420), null],
  ])("%s", (_, bytes, rate) => expect(wavSampleRate(bytes)).toBe(rate));
});
