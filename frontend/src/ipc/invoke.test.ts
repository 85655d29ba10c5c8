import { afterEach, describe, expect, it, vi } from "vitest";
import { CommandError } from "./errors";
import { invoke, invokeRaw } from "./invoke";
import { setTransport, transport, type Transport } from "./transport";
import { emit, listen } from "./events";
import { decodeFramed } from "./framed";

const original = transport();
afterEach(() => setTransport(original));

function answer(status: number, contentType: string, body: string | Uint8Array) {
  const bytes = typeof body === "string" ? new TextEncoder().encode(body) : body;
  return { status, contentType, body: bytes.slice().buffer };
}

describe("invoke", () => {
  it("sends named arguments as JSON and parses a JSON answer", async () => {
    const calls: Array<[string, unknown, Record<string, string>]> = [];
    setTransport(async (name, body, headers) => {
      calls.push([name, body, headers]);
      return answer(200, "application/json", '{"ok":true}');
    });
    await expect(invoke("po32_parse_mtdrum", { text: "x" })).resolves.toEqual({ ok: true });
    expect(calls).toEqual([["po32_parse_mtdrum", '{"text":"x"}', { "Content-Type": "application/json" }]]);
  });

  it("sends raw bytes with string headers and gives bytes back", async () => {
    let seen: Record<string, string> = {};
    setTransport(async (_name, _body, headers) => {
      seen = headers;
      return answer(200, "application/octet-stream", new Uint8Array([1, 2, 3]));
    });
    const result = await invokeRaw("po33_decode_take", new Uint8Array([9]), { "po33-takes": "1,2" });
    expect(result).toEqual(new Uint8Array([1, 2, 3]));
    expect(seen).toEqual({ "po33-takes": "1,2", "Content-Type": "application/octet-stream" });
  });

  it("rejects with a typed error", async () => {
    setTransport(async () => answer(400, "application/json", '{"code":"bad","detail":"Bad backup"}'));
    const error = await invoke("po33_inspect").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CommandError);
    expect((error as CommandError).failure).toEqual({ kind: "po33", code: "bad", detail: "Bad backup" });
    expect((error as CommandError).message).toBe("Bad backup");
  });

  it("turns a transport failure into an unknown error", async () => {
    const failing: Transport = async () => {
      throw new TypeError("Load failed");
    };
    setTransport(failing);
    const error = (await invoke("x").catch((e: unknown) => e)) as CommandError;
    expect(error.failure.kind).toBe("unknown");
    expect(error.message).toContain("Load failed");
  });
});

describe("listen", () => {
  it("registers with the shell, delivers emitted events and unregisters", async () => {
    const names: string[] = [];
    setTransport(async (name) => {
      names.push(name);
      return answer(200, "application/json", name.endsWith("|listen") ? "7" : "null");
    });
    const cb = vi.fn();
    const stop = await listen("systemTray", cb);
    window.__voltane!.emit("systemTray", { message: "quit" });
    emit("other", {});
    stop();
    emit("systemTray", { message: "again" });
    expect(cb.mock.calls).toEqual([[{ message: "quit" }]]);
    await Promise.resolve();
    expect(names).toEqual(["plugin:event|listen", "plugin:event|unlisten"]);
  });
});

describe("decodeFramed", () => {
  it("splits header and body and refuses a short frame", () => {
    const header = new TextEncoder().encode('{"status":200}');
    const frame = new Uint8Array(4 + header.length + 2);
    new DataView(frame.buffer).setUint32(0, header.length, true);
    frame.set(header, 4);
    frame.set([7, 8], 4 + header.length);
    expect(decodeFramed("f", frame)).toEqual({ header: { status: 200 }, body: new Uint8Array([7, 8]) });
    expect(() => decodeFramed("f", frame.subarray(0, 6))).toThrow(CommandError);
  });
});
