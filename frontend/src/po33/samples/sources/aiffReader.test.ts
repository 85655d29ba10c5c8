import { describe, expect, it } from "vitest";
import { looksLikeAiff, readAiff } from "./aiffReader";
import { importSound, UNREADABLE_SOUND } from "./importSound";

// Tiny files written by SoX, with the values SoX reads back from them.
const STEREO_16_BIT_AIFF = "Rk9STQAAAFxBSUZGQ09NVAAAABoAAedKnvQAAAAQUHJvY2Vzc2VkIGJ5IFNvWENPTU0AAAASAAIAAAADABBADaxEAAAAAAAAU1NORAAAABQAAAAAAAAAAAEQAFASTgWOIOwKZQ==";
const MONO_24_BIT_AIFC = "Rk9STQAAAFpBSUZDRlZFUgAAAASigFFAQ09NTQAAACYAAQAAAAQAGEAOrEQAAAAAAABOT05FDm5vdCBjb21wcmVzc2VkAFNTTkQAAAAUAAAAAAAAAAACzsUOmjkn5KAheUE=";
const bytesOf = (base64: string) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

describe("readAiff", () => {
  it.each([
    { file: "16-bit stereo AIFF", base64: STEREO_16_BIT_AIFF, rate: 22050, first: [0.00830078125, 0.14300537109, 0.25720214844] },
    { file: "24-bit mono AIFF-C", base64: MONO_24_BIT_AIFC, rate: 44100, first: [0.021935105324, 0.11408150196, 0.3116645813, 0.26151287556] },
  ])("reads the first channel of a $file as SoX does", ({ base64, rate, first }) => {
    const sound = readAiff(bytesOf(base64));
    expect(sound.sampleRate).toBe(rate);
    expect(Array.from(sound.samples).map((s) => Number(s.toFixed(9)))).toEqual(first.map((s) => Number(s.toFixed(9))));
  });

  it("refuses what is not AIFF, and a file cut before its sound data", () => {
    expect(looksLikeAiff(new TextEncoder().encode("RIFF....WAVEfmt "))).toBe(false);
    expect(() => readAiff(bytesOf(STEREO_16_BIT_AIFF).subarray(0, 60))).toThrow("no format or no sound data");
  });

  it("is how a slot reads an AIFF the system has no decoder for", async () => {
    const noDecoder = () => Promise.reject(new DOMException("Decoding failed", "EncodingError"));
    const source = await importSound(new File([bytesOf(MONO_24_BIT_AIFC)], "Tone.aifc"), noDecoder);
    expect(source).toMatchObject({ name: "Tone", sampleRate: 44100 });
    expect(source.samples).toHaveLength(4);
    await expect(importSound(new File([new Uint8Array(40)], "x.aif"), noDecoder)).rejects.toThrow(UNREADABLE_SOUND);
  });
});
