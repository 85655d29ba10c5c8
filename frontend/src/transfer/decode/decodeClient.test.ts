import { afterEach, describe, expect, it } from "vitest";
import { CommandError } from "../../ipc";
import { setTransport, transport } from "../../ipc/transport";
import { sessionLog } from "../../shell/log";
import { decodeTakes, decodeTransfer, NOTHING_READ } from "./decodeClient";

const original = transport();
afterEach(() => setTransport(original));

interface Sent {
  name: string;
  floats: number[];
  headers: Record<string, string>;
}

/** Answers every call with `reply` and keeps what was sent, the body read back as float32. */
function answering(status: number, contentType: string, reply: string): Sent[] {
  const sent: Sent[] = [];
  setTransport(async (name, body, headers) => {
    const bytes = body as Uint8Array;
    sent.push({ name, floats: [...new Float32Array(bytes.slice().buffer)], headers });
    return { status, contentType, body: new TextEncoder().encode(reply).buffer };
  });
  return sent;
}

describe("reading recordings in the back end", () => {
  it("sends one take as raw floats with its rate, even when the samples are a view into a larger buffer", async () => {
    const sent = answering(200, "application/json", '{"patches":[],"patterns":[],"state":null,"done":true,"recovery":null}');
    const whole = new Float32Array([9, 0.5, -0.25, 9]);
    await decodeTransfer({ samples: whole.subarray(1, 3), sampleRate: 48000 }, "Decode take");
    expect(sent).toEqual([
      { name: "po32_decode_transfer", floats: [0.5, -0.25], headers: { sampleRate: "48000", "Content-Type": "application/octet-stream" } },
    ]);
  });

  it("sends several takes back to back with each one's length and rate", async () => {
    const sent = answering(200, "application/json", '{"outcome":"complete"}');
    await decodeTakes([
      { samples: new Float32Array([0.5, 0.25, 0.125]), sampleRate: 44100 },
      { samples: new Float32Array([-1]), sampleRate: 48000 },
    ]);
    expect(sent[0].name).toBe("po32_decode_takes");
    expect(sent[0].floats).toEqual([0.5, 0.25, 0.125, -1]);
    expect(sent[0].headers).toMatchObject({ "take-lengths": "3,1", sampleRate: "44100,48000" });
  });

  it("reads a recording with no transfer in it as nothing read, and logs why under the action's label", async () => {
    answering(400, "text/plain", "decode_f32 failed (status -7)");
    await expect(decodeTransfer({ samples: new Float32Array(8), sampleRate: 44100 }, "Decode take")).resolves.toBe(NOTHING_READ);
    expect(sessionLog.list().at(-1)).toMatchObject({ level: "warn", message: "[Decode take] no transfer in the recording: decode_f32 failed (status -7)" });
  });

  it.each([
    ["another decoder failure", 400, "no samples to decode"],
    ["a refused call", 403, "decode_f32 failed (status -7)"],
  ])("passes %s on", async (_, status, text) => {
    answering(status, "text/plain", text);
    const error = await decodeTransfer({ samples: new Float32Array(8), sampleRate: 44100 }, "Decode take").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CommandError);
    expect((error as CommandError).message).toBe(text);
  });
});
