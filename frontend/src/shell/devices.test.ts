import { describe, expect, it } from "vitest";
import { activeDevice, deviceAfterOwnedChange, deviceAfterVisit, navigableDevices, parseMyDevices, type DeviceId } from "./devices";

describe("navigable devices", () => {
  it.each<[DeviceId[], boolean, string[]]>([
    [["po35"], true, ["po32"]],
    [["other"], true, ["po32"]],
    [[], true, ["po32"]],
    [["po33"], true, ["po33"]],
    [["po33"], false, ["po32"]],
    [["po32", "po33"], true, ["po32", "po33"]],
    [["po32", "po33"], false, ["po32"]],
    [["po35", "po33", "other"], true, ["po32", "po33"]],
  ])("owned %j with PO-33 pages %s gives %j", (owned, po33On, expected) => {
    expect(navigableDevices(owned, po33On)).toEqual(expected);
  });

  it("keeps the stored list in the fixed order without unknown ids", () => {
    expect(parseMyDevices('["other","po33","po32","po99","po33"]')).toEqual(["po32", "po33", "other"]);
    expect(parseMyDevices("not json")).toBeNull();
    expect(parseMyDevices(null)).toBeNull();
  });
});

describe("active device", () => {
  it("falls back to the first navigable device when the stored one is not owned", () => {
    expect(activeDevice("po33", ["po32"])).toBe("po32");
    expect(activeDevice("po32", ["po33"])).toBe("po33");
    expect(activeDevice("po33", ["po32", "po33"])).toBe("po33");
    expect(activeDevice(null, ["po32", "po33"])).toBe("po32");
  });

  it("follows a visit to another owned device's page only", () => {
    expect(deviceAfterVisit("/po33", { navigable: ["po32", "po33"], active: "po32" })).toBe("po33");
    expect(deviceAfterVisit("/po33", { navigable: ["po32"], active: "po32" })).toBeNull();
    expect(deviceAfterVisit("/settings", { navigable: ["po32", "po33"], active: "po33" })).toBeNull();
    expect(deviceAfterVisit("/library", { navigable: ["po32", "po33"], active: "po33" })).toBe("po32");
  });

  it("switches away from an active device that was unticked", () => {
    expect(deviceAfterOwnedChange("po33", ["po32"])).toBe("po32");
    expect(deviceAfterOwnedChange("po32", ["po32", "po33"])).toBeNull();
  });
});
