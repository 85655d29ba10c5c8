import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emit } from "../../ipc";
import { setTransport, transport, type Answer } from "../../ipc/transport";
import { KEYS } from "../../shell/prefs/keys";
import { readKey, useStorage, writeKey } from "../../shell/prefs/storage";
import { CaptureRecorder, onInputAccess, resetNativeCapture } from "./captureRecorder";
import { NativeRecorder } from "./nativeRecorder";
import type { RecordedAudio, Recorder, RecorderEnd, RecorderStarted } from "./recorder";
import { stereoRefusal } from "./refusals";
import { SampleSpool } from "./sampleSpool";

const encoder = new TextEncoder();
const json = (value: unknown, status = 200): Answer => ({
  status,
  contentType: "application/json",
  body: encoder.encode(JSON.stringify(value)).buffer as ArrayBuffer,
});
const text = (value: string): Answer => ({ status: 400, contentType: "text/plain", body: encoder.encode(value).buffer as ArrayBuffer });

function framed(header: unknown, samples: number[]): Answer {
  const head = encoder.encode(JSON.stringify(header));
  // An odd header length puts the floats at an unaligned offset, as a real answer may.
  const bytes = new Uint8Array(4 + head.length + samples.length * 4);
  new DataView(bytes.buffer).setUint32(0, head.length, true);
  bytes.set(head, 4);
  const view = new DataView(bytes.buffer, 4 + head.length);
  samples.forEach((v, i) => view.setFloat32(i * 4, v, true));
  return { status: 200, contentType: "application/octet-stream", body: bytes.buffer };
}

type Handler = (args: Record<string, unknown>) => Answer;

function shell(handlers: Record<string, Handler>): string[] {
  const calls: string[] = [];
  setTransport(async (name, body) => {
    calls.push(name);
    if (name === "plugin:event|listen") return json(1);
    if (name === "plugin:event|unlisten") return json(null);
    const handler = handlers[name];
    if (!handler) return text(`unknown command ${name}`);
    return handler(typeof body === "string" ? (JSON.parse(body) as Record<string, unknown>) : {});
  });
  return calls;
}

const original = transport();
let stored: Map<string, string>;
beforeEach(() => {
  stored = new Map();
  useStorage({ getItem: (k) => stored.get(k) ?? null, setItem: (k, v) => void stored.set(k, v), removeItem: (k) => void stored.delete(k) });
  resetNativeCapture();
});
afterEach(() => {
  setTransport(original);
  useStorage(undefined);
});

describe("NativeRecorder", () => {
  it("asks for a cap covering any likely rate, stamps levels and ends the take once at its cap", async () => {
    let asked: Record<string, unknown> = {};
    shell({
      "plugin:audio-in|start": (args) => {
        asked = args;
        return json({ takeId: 7, sampleRate: 1000, channels: 2, inputName: "Line In" });
      },
    });
    const recorder = new NativeRecorder(2, () => 3);
    const levels: unknown[] = [];
    const ends: RecorderEnd[] = [];
    const started = await recorder.start("src-1", (r) => levels.push(r), (e) => ends.push(e));
    expect(started).toEqual({ sampleRate: 1000, channels: 2, inputName: "Line In" });
    expect(asked).toEqual({ deviceId: "src-1", channels: 2, maxFrames: 3 * 192000 });
    emit("audio-in-level", { takeId: 6, levels: [1, 1], frames: 100 });
    emit("audio-in-level", { takeId: 7, levels: [0.5, 0.25], frames: 2000 });
    expect(levels).toEqual([{ levels: [0.5, 0.25], frames: 2000 }]);
    emit("audio-in-level", { takeId: 7, levels: [0.5, 0.25], frames: 3000 });
    emit("audio-in-ended", { takeId: 7, reason: "full", message: "" });
    expect(ends).toHaveLength(1);
    expect(ends[0].reason).toBe("full");
    await expect(recorder.start(null, () => undefined, () => undefined)).rejects.toThrow("already recording");
  });

  it("splits the interleaved answer into channels and keeps nothing beyond the cap", async () => {
    const asked: Record<string, unknown>[] = [];
    shell({
      "plugin:audio-in|start": () => json({ takeId: 1, sampleRate: 2, channels: 2, inputName: "x" }),
      "plugin:audio-in|stop": () => json({ sampleRate: 2, channels: 2, frames: 5 }),
      "plugin:audio-in|read": (args) => {
        asked.push(args);
        return framed({ sampleRate: 2, channels: 2, frames: 4 }, [1, -1, 2, -2, 3, -3, 4, -4]);
      },
      "plugin:audio-in|abort": () => json(null),
    });
    const recorder = new NativeRecorder(2, () => 2);
    await recorder.start(null, () => undefined, () => undefined);
    const audio = await recorder.stop();
    expect(asked).toEqual([{ takeId: 1, start: 0, end: 4 }]);
    expect(audio.sampleRate).toBe(2);
    expect(audio.channels.map((c) => [...c])).toEqual([
      [1, 2, 3, 4],
      [-1, -2, -3, -4],
    ]);
    await expect(recorder.stop()).rejects.toThrow("not recording");
  });

  it("leaves a stopped take in the shell and reads, measures and lets go of it there, never beyond the cap", async () => {
    const asked: [string, Record<string, unknown>][] = [];
    const calls = shell({
      "plugin:audio-in|start": () => json({ takeId: 1, sampleRate: 2, channels: 2, inputName: "x" }),
      "plugin:audio-in|stop": () => json({ sampleRate: 2, channels: 2, frames: 5 }),
      "plugin:audio-in|read": (args) => {
        asked.push(["read", args]);
        return framed({ sampleRate: 2, channels: 2, frames: 3 }, [2, -2, 3, -3, 4, -4]);
      },
      "plugin:audio-in|measure": (args) => {
        asked.push(["measure", args]);
        return json({ loudFirst: 1, loudLast: 2, peak: 0.75 });
      },
      "plugin:audio-in|abort": (args) => {
        asked.push(["abort", args]);
        return json(null);
      },
    });
    const recorder = new NativeRecorder(2, () => 2);
    await recorder.start(null, () => undefined, () => undefined);
    const audio = await recorder.stopKeeping();
    expect(calls).not.toContain("plugin:audio-in|read");
    expect({ takeId: audio.takeId, sampleRate: audio.sampleRate, frames: audio.frames }).toEqual({ takeId: 1, sampleRate: 2, frames: 4 });
    expect((await audio.read({ start: 1, end: 4 })).map((c) => [...c])).toEqual([
      [2, 3, 4],
      [-2, -3, -4],
    ]);
    expect(await audio.measure({ start: 0, end: 4 }, 0.1)).toEqual({ loud: { start: 1, end: 3 }, peak: 0.75 });
    audio.discard();
    await vi.waitFor(() => expect(asked.at(-1)).toEqual(["abort", { takeId: 1 }]));
    expect(asked.slice(0, 2)).toEqual([
      ["read", { takeId: 1, start: 1, end: 4 }],
      ["measure", { takeId: 1, start: 0, end: 4, threshold: 0.1 }],
    ]);
    await expect(recorder.stop()).rejects.toThrow("not recording");
  });
});

class FakeWeb implements Recorder {
  start = vi.fn(async (): Promise<RecorderStarted> => ({ sampleRate: 44100, channels: 1, inputName: "Web Mic" }));
  stop = vi.fn(async (): Promise<RecordedAudio> => ({ channels: [new Float32Array(1)], sampleRate: 44100 }));
  teardown = vi.fn();
}

describe("CaptureRecorder", () => {
  it.each([
    ["an unknown command", () => text("unknown command plugin:audio-in|start")],
    ["no native capture here", () => text("Native capture isn't supported on this platform: no pulsesrc")],
  ])("falls back to the web view on %s and says so once", async (_name, answer) => {
    const calls = shell({ "plugin:audio-in|start": answer });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const web = new FakeWeb();
    const recorder = new CaptureRecorder(1, () => 10, { native: new NativeRecorder(1, () => 10), web });
    expect((await recorder.start(null, () => undefined, () => undefined)).inputName).toBe("Web Mic");
    await recorder.stop();
    await recorder.start(null, () => undefined, () => undefined);
    expect(calls.filter((c) => c === "plugin:audio-in|start")).toHaveLength(1);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls[0][0]).toMatch(/^Native capture unavailable, using the WebView recorder: /);
  });

  it("shows a native input error as it is and remembers a refused microphone until access works", async () => {
    let code = "denied";
    shell({
      "plugin:audio-in|start": () => (code ? json({ code, message: "gst says no" }, 400) : json({ takeId: 1, sampleRate: 48000, channels: 1, inputName: "Mic" })),
    });
    const web = new FakeWeb();
    const recorder = new CaptureRecorder(1, () => 10, { native: new NativeRecorder(1, () => 10), web });
    await expect(recorder.start(null, () => undefined, () => undefined)).rejects.toThrow("gst says no");
    expect(readKey(KEYS.micDenied)).toBe("1");
    code = "busy";
    await expect(recorder.start(null, () => undefined, () => undefined)).rejects.toThrow("gst says no");
    expect(web.start).not.toHaveBeenCalled();
    code = "";
    writeKey(KEYS.micDenied, "1");
    let accesses = 0;
    const stop = onInputAccess(() => accesses++);
    await recorder.start(null, () => undefined, () => undefined);
    stop();
    expect(readKey(KEYS.micDenied)).toBeNull();
    expect(accesses).toBe(1);
  });
});

describe("SampleSpool", () => {
  it("keeps blocks up to its cap and says full", () => {
    const spool = new SampleSpool(2, 5);
    expect(spool.append([Float32Array.of(1, 2, 3), Float32Array.of(4, 5, 6)])).toBe("ok");
    expect(spool.append([Float32Array.of(7, 8, 9), Float32Array.of(10, 11, 12)])).toBe("full");
    expect(spool.channels().map((c) => [...c])).toEqual([
      [1, 2, 3, 7, 8],
      [4, 5, 6, 10, 11],
    ]);
  });

  it("takes a smaller buffer when memory is short and ends the take there as memory", () => {
    const limited = (frames: number) => {
      if (frames > 100_000) throw new RangeError("Array buffer allocation failed");
      return new Float32Array(frames);
    };
    const spool = new SampleSpool(1, 300_000, limited);
    expect(spool.capacity).toBe(75_000);
    expect(spool.append([new Float32Array(70_000)])).toBe("ok");
    expect(spool.append([new Float32Array(10_000)])).toBe("memory");
    expect(spool.frames).toBe(75_000);
  });
});

describe("stereo refusal", () => {
  it.each([
    [{ sampleRate: 0 }, null],
    [{}, null],
    [{ channelCount: 2, sampleRate: 48000 }, null],
    [{ channelCount: 1 }, "mono input"],
    [{ sampleRate: 32000 }, "input runs at 32000 Hz"],
    [{ sampleRate: 36000 }, "input runs at 36000 Hz"],
    [{ sampleRate: 96000 }, null],
    [{ sampleRate: 192000 }, "input runs at 192000 Hz"],
  ])("%j → %s", (settings, refusal) => {
    expect(stereoRefusal(settings)?.message ?? null).toBe(refusal);
  });
});
