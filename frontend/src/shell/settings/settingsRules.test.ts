import { describe, expect, it } from "vitest";
import { legacyChoice } from "./analyticsChoice";
import { parseBetaConsent, TapCounter } from "./betaMode";
import { filterLicences, type LicenceEntry } from "./licences";

describe("analytics carry-forward", () => {
  it.each([
    [{ enabled: true, consentAskedAt: "2024-01-01" }, null, { enabled: true, decidedAt: "2024-01-01" }],
    [{ enabled: true }, "false", { enabled: false, decidedAt: "" }],
    [null, '{"enabled":true}', { enabled: true, decidedAt: "" }],
    [null, "maybe", null],
    [null, null, null],
  ])("file %j, key %s → %j", (file, key, expected) => {
    expect(legacyChoice(file, key)).toEqual(expected);
  });
});

describe("Beta Tester Mode", () => {
  it("triggers on three taps close together", () => {
    const counter = new TapCounter();
    expect([0, 500, 1000].map((t) => counter.tap(t))).toEqual([false, false, true]);
    expect([5000, 9000, 9500, 10000].map((t) => counter.tap(t))).toEqual([false, false, false, true]);
  });

  it("reads only a complete stored consent", () => {
    expect(parseBetaConsent('{"acceptedAt":"t","appVersion":"1.3.0","consentVersion":1}')).not.toBeNull();
    expect(parseBetaConsent('{"acceptedAt":"t"}')).toBeNull();
    expect(parseBetaConsent("{")).toBeNull();
  });
});

describe("licences", () => {
  const entries: LicenceEntry[] = [
    { kind: "project", name: "Voltane", version: "1", license: "UNLICENSED", repository: "", textRef: -1 },
    { kind: "interface", name: "react", version: "19", license: "MIT", repository: "", textRef: 0 },
    { kind: "engine", name: "GLib", version: "2.74", license: "LGPL-2.1-or-later", repository: "", textRef: 1 },
    { kind: "engine-vendored", name: "tiny", version: "1", license: "Zlib", repository: "", textRef: -1 },
  ];

  it("filters by kind and by name or licence", () => {
    expect(filterLicences(entries, "engine", "").map((e) => e.name)).toEqual(["GLib", "tiny"]);
    expect(filterLicences(entries, "all", "lgpl").map((e) => e.name)).toEqual(["GLib"]);
    expect(filterLicences(entries, "interface", "REACT").map((e) => e.name)).toEqual(["react"]);
    expect(filterLicences(entries, "interface", "glib")).toEqual([]);
  });

});
