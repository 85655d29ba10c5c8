// @vitest-environment node
import { describe, expect, it } from "vitest";
import { buildLicenceList, repositoryUrl } from "./licences.ts";

describe("licence list", () => {
  it("builds the list from the lock file and the native libraries", () => {
    const list = buildLicenceList(process.cwd());
    const names = list.packages.map((p) => p.name);
    expect(names).toEqual(expect.arrayContaining(["Voltane", "react", "@mantine/core", "GTK 3", "WebKitGTK 4.1", "OpenSSL", "libayatana-appindicator"]));
    expect(names).not.toContain("vitest");
    expect(list.counts.total).toBe(list.packages.length);
    expect(list.packages.find((p) => p.name === "OpenSSL")?.license).toBe("Apache-2.0");
    expect(list.texts[list.packages.find((p) => p.name === "react")!.textRef]).toMatch(/MIT License/);
  });

  it("turns repository fields into browsable addresses", () => {
    expect(repositoryUrl({ type: "git", url: "git+https://github.com/facebook/react.git" })).toBe("https://github.com/facebook/react");
    expect(repositoryUrl("github:mantinedev/mantine")).toBe("https://github.com/mantinedev/mantine");
    expect(repositoryUrl("remix-run/react-router")).toBe("https://github.com/remix-run/react-router");
  });
});
