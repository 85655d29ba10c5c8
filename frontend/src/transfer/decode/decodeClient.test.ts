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

  it("names takes the shell keeps instead of sending them, and sends every take when a file's is among them", async () => {
    const sent: Sent[] = [];
    setTransport(async (name, body, headers) => {
      const bytes: Uint8Array = body instanceof Uint8Array ? body : new Uint8Array(0);
      sent.push({ name, floats: [...new Float32Array(bytes.slice().buffer)], headers });
      if (name === "plugin:audio-in|read") {
        // Take 4's frames 2..4, stereo: the left channel is what is read.
        const head = new TextEncoder().encode(JSON.stringify({ sampleRate: 48000, channels: 2, frames: 2 }));
        const answer = new Uint8Array(4 + head.length + 16);
        new DataView(answer.buffer).setUint32(0, head.length, true);
        answer.set(head, 4);
        const floats = new Uint8Array(new Float32Array([0.5, -0.5, 0.25, -0.25]).buffer);
        answer.set(floats, 4 + head.length);
        return { status: 200, contentType: "application/octet-stream", body: answer.buffer };
      }
      return { status: 200, contentType: "application/json", body: new TextEncoder().encode('{"outcome":"complete"}').buffer };
    });
    const kept = (takeId: number, start: number, end: number) => ({ kept: { takeId, range: { start, end } }, sampleRate: 48000 });
    await decodeTransfer(kept(3, 100, 900), "Decode take");
    await decodeTakes([kept(3, 100, 900), kept(4, 2, 4)]);
    expect(sent).toEqual([
      { name: "po32_decode_transfer", floats: [], headers: { "audio-take": "3:100-900", "Content-Type": "application/octet-stream" } },
      { name: "po32_decode_takes", floats: [], headers: { "audio-takes": "3:100-900,4:2-4", "Content-Type": "application/octet-stream" } },
    ]);

    sent.length = 0;
    await decodeTakes([kept(4, 2, 4), { samples: new Float32Array([1]), sampleRate: 44100 }]);
    expect(sent.map((call) => call.name)).toEqual(["plugin:audio-in|read", "po32_decode_takes"]);
    expect(sent[1].floats).toEqual([0.5, 0.25, 1]);
    expect(sent[1].headers).toMatchObject({ "take-lengths": "2,1", sampleRate: "48000,44100" });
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
