import { describe, expect, it } from "vitest";
import { importSound, SOURCE_TOO_LONG, UNREADABLE_SOUND, type DecodeAudio } from "./importSound";

/** A decoder that answers with `channels` at `sampleRate`, as the audio engine would. */
const decoding = (sampleRate: number, channels: number[][]): DecodeAudio => async () =>
  ({ sampleRate, numberOfChannels: channels.length, length: channels[0].length, getChannelData: (c: number) => Float32Array.from(channels[c]) }) as unknown as AudioBuffer;

const file = (name: string) => new File([new Uint8Array(8)], name);

describe("importSound", () => {
  it("keeps the first channel at the file's rate, named after the file", async () => {
    const source = await importSound(file("Big Kick.v2.wav"), decoding(44100, [[0.5, -0.5], [1, 1]]));
    expect(source).toMatchObject({ name: "Big Kick.v2", sampleRate: 44100 });
    expect(Array.from(source.samples)).toEqual([0.5, -0.5]);
    expect(source.id).toMatch(/^[0-9a-f-]{36}$/);
  });

  it("takes two minutes exactly and refuses a frame more", async () => {
    const rate = 100;
    await expect(importSound(file("a.wav"), decoding(rate, [new Array(120 * rate).fill(0)]))).resolves.toBeDefined();
    await expect(importSound(file("b.wav"), decoding(rate, [new Array(120 * rate + 1).fill(0)]))).rejects.toThrow(SOURCE_TOO_LONG);
  });

  it("says what it can read when the engine can't decode the file", async () => {
    const failing: DecodeAudio = () => Promise.reject(new DOMException("Decoding failed", "EncodingError"));
    await expect(importSound(file("notes.txt"), failing)).rejects.toThrow(UNREADABLE_SOUND);
  });
});
