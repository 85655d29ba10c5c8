import { afterEach, describe, expect, it } from "vitest";
import { setTransport, transport } from "../../ipc/transport";
import { saveFile, saveStream } from "./saveFile";
import { SerialQueue } from "./saveQueue";
import { dialogOutcome, writeDeadlineMs } from "./saveWatchdog";

const original = transport();
afterEach(() => setTransport(original));

interface Call {
  name: string;
  headers: Record<string, string>;
  size: number;
}

function fakeShell(failOn?: (call: Call) => boolean) {
  const calls: Call[] = [];
  setTransport(async (name, body, headers) => {
    const call = { name, headers, size: body instanceof Uint8Array ? body.byteLength : -1 };
    calls.push(call);
    if (failOn?.(call)) return { status: 400, contentType: "text/plain", body: new TextEncoder().encode("disk full").buffer };
    const answer = name.endsWith("write_file") ? `"/home/u/Downloads/${decodeURIComponent(headers.name)}"` : "null";
    return { status: 200, contentType: "application/json", body: new TextEncoder().encode(answer).buffer };
  });
  return calls;
}

async function* pieces(...sizes: number[]) {
  for (const size of sizes) yield new Uint8Array(size);
}

describe("saving to Downloads", () => {
  it("writes one file and returns its full path", async () => {
    const calls = fakeShell();
    expect(await saveFile("kit 1.wav", new Uint8Array(3))).toEqual({ saved: true, path: "/home/u/Downloads/kit 1.wav" });
    expect(calls.map((c) => [c.name, c.headers.name, c.headers.replace, c.headers.append, c.size])).toEqual([
      ["plugin:downloads|write_file", "kit%201.wav", "true", undefined, 3],
    ]);
  });

  it("streams: replaces with the first piece, appends the rest, writes an empty file for no pieces", async () => {
    const calls = fakeShell();
    await saveStream("a.wav", pieces(4, 5, 6));
    await saveStream("b.wav", pieces());
    const mode = (c: Call) => (c.headers.replace ? "replace" : "") + (c.headers.append ? "append" : "");
    expect(calls.map((c) => [c.headers.name, mode(c), c.size])).toEqual([
      ["a.wav", "replace", 4], ["a.wav", "append", 5], ["a.wav", "append", 6], ["b.wav", "replace", 0],
    ]);
  });

  it("deletes what an aborted stream wrote", async () => {
    const calls = fakeShell((c) => c.headers.append === "true");
    await expect(saveStream("a.wav", pieces(4, 5))).rejects.toThrow("disk full");
    expect(calls.map((c) => c.name)).toEqual(["plugin:downloads|write_file", "plugin:downloads|write_file", "plugin:downloads|remove"]);
  });
});

describe("queue and watchdog rules", () => {
  it("runs saves one at a time in order, past failures", async () => {
    const queue = new SerialQueue();
    const order: string[] = [];
    const slow = queue.run(async () => {
      await new Promise((r) => setTimeout(r, 20));
      order.push("slow");
      throw new Error("x");
    });
    const fast = queue.run(async () => void order.push("fast"));
    await Promise.allSettled([slow, fast]);
    expect(order).toEqual(["slow", "fast"]);
  });

  it("allows 30 s plus 2 s per started megabyte", () => {
    expect([0, 1, 1_000_000, 1_000_001, 25_000_000].map(writeDeadlineMs)).toEqual([30_000, 32_000, 32_000, 34_000, 80_000]);
  });

  it("tells a dismissed dialog from one that never showed", () => {
    expect(dialogOutcome("/x/a.wav", true)).toEqual({ kind: "chosen", path: "/x/a.wav" });
    expect(dialogOutcome(null, true)).toEqual({ kind: "cancelled" });
    expect(dialogOutcome(null, false)).toEqual({ kind: "failed" });
  });
});
