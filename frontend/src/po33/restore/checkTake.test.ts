import { describe, expect, it, vi } from "vitest";
import type { CaptureTake } from "../../capture";
import { Po33Error, wavLayout, type Po33DecodeResult } from "../shared";
import { checkTake } from "./checkTake";

const RATE = 48000;
const sent = Uint8Array.from({ length: 200 }, (_, i) => i);

/** A take `seconds` long: two different tones, the same tone on both sides, or one side silent. */
function take(seconds: number, kind: "stereo" | "same" | "one-silent" = "stereo"): CaptureTake {
  const frames = Math.round(seconds * RATE);
  const left = Float32Array.from({ length: frames }, (_, i) => 0.5 * Math.sin(i / 3));
  const right = kind === "same" ? left.slice() : Float32Array.from({ length: frames }, (_, i) => (kind === "one-silent" ? 0 : 0.5 * Math.cos(i / 5)));
  return { left, right, sampleRate: RATE, source: "mic", name: "Line In", sequence: 1, startedBy: "sound", endedBy: "silence" };
}

const decodesTo = (body: Uint8Array) => vi.fn(async (_wav: Uint8Array): Promise<Po33DecodeResult> => ({ report: { sampleRate: RATE, frames: 0 }, inspection: { bodyBytes: body.length, patterns: [], sounds: [] }, body }));
const fails = () => vi.fn(async (_wav: Uint8Array): Promise<Po33DecodeResult> => Promise.reject(new Po33Error("not-found", "no complete backup")));

describe("checking a restore from a check take", () => {
  it("decodes the take as a 24-bit stereo WAV at its own rate and finds it matches", async () => {
    const decode = decodesTo(sent.slice());
    expect(await checkTake(take(0.5), sent, 10, decode)).toEqual({ result: { kind: "checked" } });
    const wav = decode.mock.calls[0][0];
    expect(wavLayout(wav)).toMatchObject({ channels: 2, sampleRate: RATE, bitsPerSample: 24, frames: RATE / 2 });
  });

  it("places a difference in the restore", async () => {
    const changed = sent.slice();
    changed[150] = 0;
    expect(await checkTake(take(0.5), sent, 8, decodesTo(changed))).toEqual({ result: { kind: "differs", offset: 150, key: 12, seconds: 6 } });
  });

  it.each([
    [9.5, { kind: "unreadable" }],
    [2, { kind: "short", seconds: 2 }],
  ])("counts a %s s take of a 10 s restore that doesn't decode as %j", async (seconds, result) => {
    expect(await checkTake(take(seconds), sent, 10, fails())).toEqual({ result });
  });

  it.each([
    ["same", "Both channels of this recording are the same"],
    ["one-silent", "One channel of this recording is silent"],
  ] as const)("doesn't decode a take whose channels are %s, and says why", async (kind, why) => {
    const decode = decodesTo(sent);
    const checked = await checkTake(take(1, kind), sent, 10, decode);
    expect(checked.result).toEqual({ kind: "short", seconds: 1 });
    expect(checked.note).toContain(why);
    expect(decode).not.toHaveBeenCalled();
  });
});
