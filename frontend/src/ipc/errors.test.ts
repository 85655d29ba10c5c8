import { describe, expect, it } from "vitest";
import { failureFromAnswer } from "./errors";

describe("failureFromAnswer", () => {
  it.each([
    ["plain text", 400, "text/plain; charset=utf-8", "Failed to read file 'x': No such file", { kind: "plain", message: "Failed to read file 'x': No such file" }],
    ["PO-33 error", 400, "application/json", '{"code":"no-carrier","detail":"No carrier found"}', { kind: "po33", code: "no-carrier", detail: "No carrier found" }],
    ["PO-33 take error", 400, "application/json", '{"code":"take","detail":"Take 2 is short","take":2}', { kind: "po33", code: "take", detail: "Take 2 is short", take: 2 }],
    ["library error", 400, "application/json", '{"code":"not-found","message":"I couldn\'t find that item."}', { kind: "library", code: "not-found", message: "I couldn't find that item." }],
    ["JSON string", 400, "application/json", '"just text"', { kind: "plain", message: "just text" }],
  ])("reads a %s", (_name, status, type, body, expected) => {
    expect(failureFromAnswer(status, type, body)).toEqual(expected);
  });

  it.each([
    ["a JSON object of another shape", 400, "application/json", '{"error":1}'],
    ["malformed JSON", 400, "application/json", "{nope"],
    ["a refused caller", 403, "text/plain", "command `x` is not allowed from this page"],
    ["an unexpected type", 500, "text/html", "<h1>oops</h1>"],
  ])("calls %s unknown", (_name, status, type, body) => {
    const failure = failureFromAnswer(status, type, body);
    expect(failure.kind).toBe("unknown");
    expect(failure.kind === "unknown" && failure.message.length > 0).toBe(true);
  });
});
