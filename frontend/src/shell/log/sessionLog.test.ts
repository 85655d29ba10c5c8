import { describe, expect, it, vi } from "vitest";
import { CUT_NOTE, cutMessage, MESSAGE_LIMIT } from "./cut";
import { formatValue, TOO_BIG, UNLOGGABLE } from "./formatValue";
import { redact } from "./redact";
import { EMPTY_LOG_TEXT, SessionLog } from "./sessionLog";
import { captureConsole } from "./consoleCapture";

const fixedClock = () => new Date("2025-01-02T03:04:05.000Z");

describe("cutting", () => {
  it("cuts a 70,000-character message at the last space before the limit", () => {
    const word = "abcdefghi "; // 10 characters
    const message = word.repeat(7000);
    const kept = new SessionLog(fixedClock).write("info", message).message;
    expect(kept.endsWith(CUT_NOTE)).toBe(true);
    expect(kept.length).toBeLessThanOrEqual(MESSAGE_LIMIT + CUT_NOTE.length + 1);
    expect(kept.slice(0, -CUT_NOTE.length - 1)).toBe(message.slice(0, MESSAGE_LIMIT - 1));
  });

  it("cuts at the limit when there is no white space, and leaves short messages", () => {
    expect(cutMessage("x".repeat(MESSAGE_LIMIT + 1))).toBe(`${"x".repeat(MESSAGE_LIMIT)} ${CUT_NOTE}`);
    expect(cutMessage("x".repeat(MESSAGE_LIMIT))).toBe("x".repeat(MESSAGE_LIMIT));
  });
});

describe("redaction", () => {
  it.each([
    ["password=hunter2 next", "password=<secret> next"],
    ['{"password":"hunter2","user":"a"}', '{"password":"<secret>","user":"a"}'],
    ["api_key: abc123", "api_key: <secret>"],
    ["Authorization: Bearer eyJhbGci.xyz", "Authorization: Bearer <secret>"],
    ["sessionId=77 done", "sessionId=<secret> done"],
    ["cookie='a=b'", "cookie='<secret>'"],
    ["mail me at jo.doe+po@example.co.uk please", "mail me at <email> please"],
    ["connect 192.168.1.20:8080", "connect <ip>:8080"],
    ["device serial: PK32X0099 ok", "device serial: <serial> ok"],
    ["unit AB12-CD34-EF56 found", "unit <serial> found"],
    ["read /home/ana/Music/kit.wav failed", "read <path> failed"],
    ["open file:///home/ana/a.wav now", "open <path> now"],
    ["saved C:\\Users\\ana\\Downloads\\k.zip", "saved <path>"],
    ["token-like 0123456789abcdef0123456789abcdef01 end", "token-like <secret> end"],
  ])("%s → %s", (input, expected) => {
    expect(redact(input)).toBe(expected);
  });

  it.each([
    "Navigate: po33-samples",
    "Voltane 1.3.0 started",
    "GET https://downloads.voltane.app/api/updates/po-voltane",
    "id 3f2c8a10-1b2c-4d5e-8f90-123456789abc restored",
  ])("leaves ordinary text alone: %s", (text) => {
    expect(redact(text)).toBe(text);
  });
});

describe("object logging", () => {
  it("skips secret-looking fields and marks oversized or cyclic objects", () => {
    expect(formatValue({ user: "a", accessToken: "t", password: "p", nested: { apiKey: "k", n: 1 } })).toBe('{"user":"a","nested":{"n":1}}');
    expect(formatValue({ big: "x".repeat(30000) })).toBe(TOO_BIG);
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(formatValue(cyclic)).toBe(UNLOGGABLE);
    expect(formatValue(new RangeError("bad"))).toBe("RangeError: bad");
  });
});

describe("SessionLog", () => {
  it("formats lines with padded levels and reads empty when nothing was logged", () => {
    const log = new SessionLog(fixedClock);
    expect(log.text()).toBe(EMPTY_LOG_TEXT);
    log.write("info", "App starting");
    log.capture("error", ["boom", { n: 1 }]);
    log.capture("log", ["x"]);
    expect(log.text()).toBe(
      ["2025-01-02T03:04:05.000Z [INFO]  App starting", '2025-01-02T03:04:05.000Z [ERROR] boom {"n":1}', "2025-01-02T03:04:05.000Z [LOG]   x"].join("\n"),
    );
  });

  it("keeps the last 2000 entries, 5000 when verbose", () => {
    const log = new SessionLog(fixedClock);
    for (let i = 0; i < 2100; i++) log.capture("log", [`m${i}`]);
    expect(log.list()).toHaveLength(2000);
    expect(log.list()[0].message).toBe("m100");
    log.setVerbose(true);
    for (let i = 0; i < 4000; i++) log.capture("log", ["v"]);
    expect(log.list()).toHaveLength(5000);
  });

  it("forwards warnings, errors and explicit calls, with at most 100 writes in flight", async () => {
    const log = new SessionLog(fixedClock);
    const pending: Array<() => void> = [];
    const writer = vi.fn(() => new Promise<void>((resolve) => pending.push(resolve)));
    log.setPlatformWriter(writer);
    log.capture("log", ["console only"]);
    log.capture("info", ["console only"]);
    log.capture("warn", ["w"]);
    log.write("info", "explicit");
    expect(writer.mock.calls).toEqual([["warn", "w"], ["info", "explicit"]]);
    for (let i = 0; i < 150; i++) log.capture("error", [`e${i}`]);
    expect(writer).toHaveBeenCalledTimes(100);
    pending.forEach((resolve) => resolve());
    await new Promise((r) => setTimeout(r, 0));
    log.capture("error", ["after"]);
    expect(writer).toHaveBeenCalledTimes(101);
  });

  it("captures the console without losing the original output", () => {
    const log = new SessionLog(fixedClock);
    const seen: unknown[][] = [];
    const fake = { log: (...a: unknown[]) => seen.push(a), info: () => {}, warn: () => {}, error: () => {} } as unknown as Console;
    const restore = captureConsole(log, fake);
    fake.log("hello", 2);
    restore();
    fake.log("after");
    expect(seen).toEqual([["hello", 2], ["after"]]);
    expect(log.list().map((e) => e.message)).toEqual(["hello 2"]);
  });
});
