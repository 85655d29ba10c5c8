import { describe, expect, it } from "vitest";
import { navigationLogLine, resolveRoute, visiblePages } from "./pages";

const off = { betaTester: false, po33Support: false };
const beta = { betaTester: true, po33Support: false };
const po33Only = { betaTester: false, po33Support: true };

describe("routes", () => {
  it.each([
    ["/", off, "po32", "/studio"],
    ["/", po33Only, "po33", "/po33"],
    ["/backup", off, "po32", "/transfer"],
    ["/nowhere", off, "po32", "/"],
    ["/po33", off, "po32", "/"],
    ["/po33-samples", off, "po32", "/"],
    ["/network", po33Only, "po33", "/"],
  ] as const)("%s with %j and %s redirects to %s", (path, flags, active, to) => {
    expect(resolveRoute(path, flags, active)).toEqual({ kind: "redirect", to });
  });

  it.each([
    ["/po33", po33Only],
    ["/po33", beta],
    ["/network", beta],
    ["/recycle-bin", off],
    ["/settings/", off],
  ] as const)("shows %s with %j", (path, flags) => {
    expect(resolveRoute(path, flags, "po32").kind).toBe("page");
  });

  it("lists pages in navigation order for each flag set", () => {
    expect(visiblePages(off).map((p) => p.path)).toEqual(["/studio", "/transfer", "/library", "/settings", "/recycle-bin"]);
    expect(visiblePages(beta).map((p) => p.path)).toEqual([
      "/studio", "/transfer", "/library", "/po33", "/po33-samples", "/network", "/settings", "/recycle-bin",
    ]);
  });

  it("logs navigation by page name", () => {
    expect(navigationLogLine("/")).toBe("Navigate: home");
    expect(navigationLogLine("/po33-samples")).toBe("Navigate: po33-samples");
  });
});
