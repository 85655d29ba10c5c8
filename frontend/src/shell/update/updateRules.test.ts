import { describe, expect, it } from "vitest";
import {
  CACHE_MS, CRITICAL_FALLBACK_MESSAGE, decideOffer, DISMISS_MS, downloadFileName, downloadFor, formatSize, freshCache,
  parseUpdateAnswer, type MachineInfo, type UpdateAnswer,
} from "./updateRules";
import { sha256Hex } from "./updateDownload";

const sha = "a".repeat(64);
const linux: MachineInfo = { platform: "linux", arch: "x64", fromDeb: false };
const now = 1_700_000_000_000;

function answer(extra: Partial<UpdateAnswer> = {}): UpdateAnswer {
  return {
    updateAvailable: true,
    latestVersion: "1.4.0",
    currentVersion: "1.3.0",
    severity: "recommended",
    downloads: { linux: { x64: { url: "https://d/voltane-1.4.0.AppImage", sha256: sha } } },
    ...extra,
  };
}

describe("offer rules", () => {
  it.each([
    ["recommended, never dismissed", answer(), null, true],
    ["recommended, dismissed an hour ago", answer(), { version: "1.4.0", timestamp: now - 3600_000 }, false],
    ["recommended, dismissed 7 days ago", answer(), { version: "1.4.0", timestamp: now - DISMISS_MS }, true],
    ["recommended, an older version dismissed", answer(), { version: "1.3.9", timestamp: now - 1000 }, true],
    ["critical, dismissed an hour ago", answer({ severity: "critical" }), { version: "1.4.0", timestamp: now - 3600_000 }, true],
    ["no severity", answer({ severity: undefined }), null, false],
    ["no update", answer({ updateAvailable: false }), null, false],
    ["no download for this platform", answer({ downloads: { darwin: { x64: { url: "u", sha256: sha } } } }), null, false],
  ])("%s → offered: %s", (_name, data, dismissal, offered) => {
    expect(decideOffer(data, linux, dismissal, now) !== null).toBe(offered);
  });

  it("gives a critical offer the standard message when it has none", () => {
    expect(decideOffer(answer({ severity: "critical" }), linux, null, now)?.message).toBe(CRITICAL_FALLBACK_MESSAGE);
    expect(decideOffer(answer({ severity: "critical", message: "Fixes X" }), linux, null, now)?.message).toBe("Fixes X");
  });
});

describe("downloads", () => {
  const downloads = {
    linux: { x64: { url: "plain", sha256: sha }, "x64-deb": { url: "deb", sha256: sha }, arm64: { url: "arm", sha256: "short" } },
    android: { universal: { url: "apk", sha256: sha }, arm64: { url: "arm-apk", sha256: sha } },
  };
  it.each<[MachineInfo, string | null]>([
    [linux, "plain"],
    [{ ...linux, fromDeb: true }, "deb"],
    [{ ...linux, arch: "arm64" }, null],
    [{ platform: "android", arch: "arm64", fromDeb: false }, "apk"],
    [{ platform: "win32", arch: "x64", fromDeb: false }, null],
  ])("%j picks %s", (machine, url) => {
    expect(downloadFor(answer({ downloads }), machine)?.url ?? null).toBe(url);
  });

  it("names the saved file after the version with the url's extension", () => {
    expect(downloadFileName("1.4.0", "https://d/x/voltane_1.4.0_amd64.deb?sig=1")).toBe("Voltane-1.4.0.deb");
    expect(downloadFileName("1.4.0", "https://d/x/v.tar.gz")).toBe("Voltane-1.4.0.tar.gz");
  });

  it("formats sizes base 1024 with two decimals", () => {
    expect([512, 1536, 5 * 1024 * 1024, 3 * 1024 ** 3].map(formatSize)).toEqual(["512 B", "1.50 KB", "5.00 MB", "3.00 GB"]);
  });

  it("hashes with SHA-256 as lower-case hex", async () => {
    expect(await sha256Hex(new TextEncoder().encode("abc"))).toBe("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  });
});

describe("answers and the cache", () => {
  it("accepts only answers with the required fields", () => {
    expect(parseUpdateAnswer({ updateAvailable: false, latestVersion: "1", currentVersion: "1" })).not.toBeNull();
    expect(parseUpdateAnswer({ updateAvailable: "yes", latestVersion: "1", currentVersion: "1" })).toBeNull();
    expect(parseUpdateAnswer({ updateAvailable: true, latestVersion: "1" })).toBeNull();
    expect(parseUpdateAnswer({ updateAvailable: true, latestVersion: "1", currentVersion: "1", severity: "urgent" })).toBeNull();
    expect(parseUpdateAnswer(null)).toBeNull();
  });

  it("serves the cache for 300 seconds only", () => {
    const cache = { data: answer(), timestamp: now };
    expect(freshCache(cache, now + CACHE_MS - 1)).toEqual(answer());
    expect(freshCache(cache, now + CACHE_MS)).toBeNull();
    expect(freshCache({ data: { junk: 1 }, timestamp: now }, now)).toBeNull();
    expect(freshCache("garbage", now)).toBeNull();
  });
});
