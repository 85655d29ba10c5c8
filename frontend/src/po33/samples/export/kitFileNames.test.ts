import { describe, expect, it } from "vitest";
import { kitFileName } from "./kitFileNames";

describe("kitFileName", () => {
  it.each([
    { slot: 1, name: "Kick", file: "01 Kick.wav" },
    { slot: 12, name: null, file: "12 Slot 12.wav" },
    { slot: 3, name: "   ", file: "03 Slot 3.wav" },
    { slot: 4, name: 'a\\b/c:d*e?f"g<h>i|j', file: "04 a_b_c_d_e_f_g_h_i_j.wav" },
    { slot: 5, name: "tab\there\nnew", file: "05 tab_here_new.wav" },
    { slot: 6, name: "..hidden", file: "06 hidden.wav" },
    { slot: 7, name: "...", file: "07 Slot 7.wav" },
  ])("slot $slot named $name → $file", ({ slot, name, file }) => {
    expect(kitFileName(slot, name)).toBe(file);
  });

  it("keeps a long name within 255 bytes without splitting a character", () => {
    const file = kitFileName(16, "é".repeat(300));
    expect(new TextEncoder().encode(file).length).toBeLessThanOrEqual(255);
    expect(file).toMatch(/^16 é+\.wav$/);
    expect(new TextEncoder().encode(file).length).toBeGreaterThan(250);
  });
});
