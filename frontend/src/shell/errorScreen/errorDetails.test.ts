import { describe, expect, it } from "vitest";
import { caughtLine, errorDetails, reloadMode, reportMailUrl, shortenHomePaths } from "./errorDetails";

describe("error details", () => {
  it("lists version, page, browser and stack with home folders shortened", () => {
    const error = new TypeError("x is undefined");
    error.stack = "TypeError: x is undefined\n    at Studio (/home/ana/app/studio.tsx:4:2)\n    at C:\\Users\\Bo\\app\\x.js:1";
    const text = errorDetails({ version: "1.3.0", path: "/studio", userAgent: "WebKit", error });
    expect(text).toBe(
      "Voltane 1.3.0\nPage: /studio\nBrowser: WebKit\n\nTypeError: x is undefined\n    at Studio (~/app/studio.tsx:4:2)\n    at ~\\app\\x.js:1",
    );
    expect(shortenHomePaths("/Users/jo/Music and /usr/lib")).toBe("~/Music and /usr/lib");
  });

  it("builds the report mail with the subject and at most 1500 characters of details", () => {
    const url = reportMailUrl("help@example.com", "1.3.0", "d".repeat(2000));
    const params = new URLSearchParams(url.split("?")[1]);
    expect(url.startsWith("mailto:help@example.com?")).toBe(true);
    expect(params.get("subject")).toBe("Voltane 1.3.0 crash");
    expect(params.get("body")).toBe(`What I was doing:\n\n\n${"d".repeat(1500)}`);
  });

  it("re-renders in place unless a module failed to load or a retry just failed", () => {
    const render = new Error("boom");
    const load = new TypeError("Importing a module script failed.");
    expect(reloadMode(render, null, 50_000)).toBe("in-place");
    expect(reloadMode(render, 45_000, 50_000)).toBe("full");
    expect(reloadMode(render, 40_000, 50_000)).toBe("in-place");
    expect(reloadMode(load, null, 50_000)).toBe("full");
  });

  it("logs the caught error with its view", () => {
    expect(caughtLine(new RangeError("bad"), "/library")).toBe("ErrorBoundary caught: RangeError: bad (view=/library)");
  });
});
