import { describe, expect, it } from "vitest";
import { compareRestore, failedCheck, type CheckResult } from "./compareRestore";

const body = (length: number) => Uint8Array.from({ length }, (_, i) => (i * 37 + 11) & 0xff);
const changed = (bytes: Uint8Array, at: number) => {
  const copy = bytes.slice();
  copy[at] ^= 0x40;
  return copy;
};

describe("comparing a check backup with what was sent", () => {
  const sent = body(1600);
  it.each([
    ["the same bytes", sent.slice(), { kind: "checked" }],
    ["a change in the first byte", changed(sent, 0), { kind: "differs", offset: 0, key: 0, seconds: 0 }],
    ["a change half way", changed(sent, 800), { kind: "differs", offset: 800, key: 8, seconds: 60 }],
    ["a change just before a key's end", changed(sent, 99), { kind: "differs", offset: 99, key: 0, seconds: 7.425 }],
    ["a change in the last byte", changed(sent, 1599), { kind: "differs", offset: 1599, key: 15, seconds: 119.925 }],
    ["equal but one byte shorter (differs at the last byte's offset)", sent.slice(0, 1599), { kind: "differs", offset: 1599, key: 15, seconds: 119.925 }],
    ["equal but one byte longer (differs past the end, still key 16)", Uint8Array.from([...sent, 7]), { kind: "differs", offset: 1600, key: 15, seconds: 120 }],
    ["an empty check", new Uint8Array(0), { kind: "differs", offset: 0, key: 0, seconds: 0 }],
  ] as [string, Uint8Array, CheckResult][])("%s", (_, checked, expected) => {
    const result = compareRestore(sent, checked, 120);
    if (expected.kind === "differs") expect(result).toEqual({ ...expected, seconds: expect.closeTo(expected.seconds, 9) });
    else expect(result).toEqual(expected);
  });

  it("takes two empty bodies as equal, and anything against an empty send as differing at its start", () => {
    expect(compareRestore(new Uint8Array(0), new Uint8Array(0), 10)).toEqual({ kind: "checked" });
    expect(compareRestore(new Uint8Array(0), body(3), 10)).toEqual({ kind: "differs", offset: 0, key: 0, seconds: 0 });
  });
});

describe("a check take that can't be decoded", () => {
  it.each([
    [108, 120, { kind: "unreadable" }],
    [119.9, 120, { kind: "unreadable" }],
    [200, 120, { kind: "unreadable" }],
    [107.9, 120, { kind: "short", seconds: 107.9 }],
    [3, 120, { kind: "short", seconds: 3 }],
  ])("after %s s of a %s s restore reads %j", (take, restore, expected) => {
    expect(failedCheck(take, restore)).toEqual(expected);
  });
});
