import { describe, expect, it } from "vitest";
import { presetStatus } from "./presetStatus";

describe("presetStatus", () => {
  it.each([
    [{ loaded: 8, start: 0, more: 0, skipped: 0 }, "Loaded 8 sounds into sounds 1 to 8."],
    [{ loaded: 8, start: 8, more: 4, skipped: 0 }, "Loaded 8 sounds into sounds 9 to 16. 4 more didn't fit."],
    [{ loaded: 1, start: 8, more: 0, skipped: 1 }, "Loaded 1 sound into sound 9. Skipped 1 unreadable part."],
    [{ loaded: 2, start: 0, more: 0, skipped: 3 }, "Loaded 2 sounds into sounds 1 to 2. Skipped 3 unreadable parts."],
    [{ loaded: 8, start: 8, more: 1, skipped: 2 }, "Loaded 8 sounds into sounds 9 to 16. 1 more didn't fit. Skipped 2 unreadable parts."],
    [{ loaded: 0, start: 0, more: 0, skipped: 5 }, "No drum patches recognised in .mtpreset."],
  ])("reports %o as %j", (outcome, status) => {
    expect(presetStatus(outcome)).toBe(status);
  });
});
