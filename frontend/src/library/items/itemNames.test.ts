import { describe, expect, it } from "vitest";
import { beforeDemoKitName, defaultItemName, microtonicKitName } from "./itemNames";

// Local dates, as the names are read off the user's clock.
const december15 = new Date(2026, 11, 15, 9, 5);
const march3 = new Date(2027, 2, 3, 23, 59);
const january1 = new Date(2026, 0, 1, 0, 0);

describe("item names", () => {
  it.each([
    ["Kit", december15, "Kit 15 Dec 2026"],
    ["Backup", march3, "Backup 3 Mar 2027"],
    ["Pattern 3", december15, "Pattern 3, 15 Dec 2026"],
    ["Pattern 16", january1, "Pattern 16, 1 Jan 2026"],
  ])("%s on %s is %s", (prefix, date, name) => expect(defaultItemName(prefix, date)).toBe(name));

  it.each([
    [december15, "Kit 2026-12-15"],
    [march3, "Kit 2027-03-03"],
    [january1, "Kit 2026-01-01"],
  ])("the Microtonic kit of %s is %s", (date, name) => expect(microtonicKitName(date)).toBe(name));

  it.each([
    [december15, "Before Demo Kit 15 Dec 2026, 09:05"],
    [march3, "Before Demo Kit 3 Mar 2027, 23:59"],
    [january1, "Before Demo Kit 1 Jan 2026, 00:00"],
  ])("the copy before the demo kit on %s is %s", (date, name) => expect(beforeDemoKitName(date)).toBe(name));
});
