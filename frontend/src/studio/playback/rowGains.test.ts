import { describe, expect, it } from "vitest";
import { rowGains, type RowGainInput } from "./rowGains";

const flags = (...on: number[]) => Array.from({ length: 16 }, (_, i) => on.includes(i + 1));
const playing = (input: RowGainInput) => rowGains(input).flatMap((gain, i) => (gain === 1 ? [i + 1] : []));
const ALL = Array.from({ length: 16 }, (_, i) => i + 1);

describe("which sounds play", () => {
  it.each([
    ["everything without mutes or solos", { muted: flags(), soloed: flags() }, ALL],
    ["all but the muted", { muted: flags(1, 16), soloed: flags() }, ALL.filter((n) => n !== 1 && n !== 16)],
    ["only the soloed, over a mute", { muted: flags(1), soloed: flags(2) }, [2]],
    ["a soloed sound even when it is muted", { muted: flags(2), soloed: flags(2) }, [2]],
    ["a held solo counts as a solo", { muted: flags(), soloed: flags(3), heldSolos: [6] }, [3, 7]],
    ["a held lane mute silences sounds 1, 5, 9 and 13", { muted: flags(), soloed: flags(), heldLaneMutes: [0] }, ALL.filter((n) => (n - 1) % 4 !== 0)],
    ["a held lane mute wins over a solo", { muted: flags(), soloed: flags(5, 2), heldLaneMutes: [0] }, [2]],
  ])("%s", (_name, input, expected) => {
    expect(playing(input)).toEqual(expected);
  });
});
