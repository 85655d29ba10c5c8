import { describe, expect, it } from "vitest";
import { defaultParams } from "../../studio/model/params";
import { PARAM_KEYS } from "../../studio/model/types";
import { itemFromRecording, type ReceivedTransfer } from "./receivedItem";

const params = (value: number) => Object.fromEntries(PARAM_KEYS.map((key) => [key, value]));
const patch = (instrument: number, side: 0 | 1, value = 0.25) => ({ instrument, side, params: params(value) });
const everyEnd = Array.from({ length: 32 }, (_, i) => patch(1 + (i >> 1), (i & 1) as 0 | 1));
const pattern = (patternNumber: number) => ({ patternNumber, steps: [{ step: 0, instrument: 1, fillRate: 1, accent: true, morph: null }] });
const STATE = { tempo: 96, swingTimes12: 3, patternNumbers: [0, 1] };

const received = (overrides: Partial<ReceivedTransfer>): ReceivedTransfer => ({ patches: [], patterns: [], state: null, done: true, ...overrides });

describe("a PO-32 recording added to the Library", () => {
  it.each<[string, Partial<ReceivedTransfer>, string, string]>([
    ["sounds alone make a kit", { patches: [patch(3, 1), patch(3, 0), patch(5, 0)] }, "kit", "Added “Take 1” as a kit: 2 sounds recovered."],
    ["one sound end is one sound", { patches: [patch(16, 1)], done: false }, "kit", "Added “Take 1” as a kit: 1 sound recovered. The recording ended early."],
    ["a whole backup", { patches: everyEnd, patterns: [pattern(0), pattern(1)], state: STATE }, "snapshot", "Added “Take 1” as a backup: 32 of 32 sounds and 2 patterns."],
    [
      "a backup with sounds missing that broke off",
      { patches: [patch(1, 0), patch(1, 0), patch(2, 1)], patterns: [pattern(4)], done: false },
      "snapshot",
      "Added “Take 1” as a backup: 2 of 32 sounds and 1 pattern. Missing sounds use the defaults. The recording ended early.",
    ],
    ["the state alone is a backup", { state: STATE }, "snapshot", "Added “Take 1” as a backup: 0 of 32 sounds and 0 patterns. Missing sounds use the defaults."],
  ])("%s", (_, result, type, message) => {
    const added = itemFromRecording(received(result), "Take 1.wav")!;
    expect(added.item).toMatchObject({ name: "Take 1", type });
    expect(added.message).toBe(message);
  });

  it("is nothing when no part of the recording read", () => {
    expect(itemFromRecording(received({}), "Silence.wav")).toBeNull();
  });

  it("is named after the file without its extension", () => {
    expect(itemFromRecording(received({ patches: [patch(1, 0)] }), "My Take.v2.WAV")!.item.name).toBe("My Take.v2");
  });

  it("keeps received sound ends and the defaults everywhere else, with no Studio names", () => {
    const { item } = itemFromRecording(received({ patches: [patch(3, 1, 0.75)] }), "x.wav")!;
    const data = item.data as { instruments: { instrument: number; left: unknown; right: unknown }[]; names: string[] };
    expect(data.instruments[2]).toEqual({ instrument: 3, left: defaultParams(), right: params(0.75) });
    expect(data.instruments[0]).toEqual({ instrument: 1, left: defaultParams(), right: defaultParams() });
    expect(data.names).toEqual(Array(16).fill(""));
  });

  it("makes the backup's patterns, chain, tempo and swing from what the device sent", () => {
    const { item } = itemFromRecording(received({ patches: everyEnd, patterns: [pattern(2)], state: STATE }), "x.wav")!;
    const data = item.data as { patterns: { patternNumber: number; accents: boolean[] }[]; patternChain: number[]; tempo: number; swing: number; instruments: { left: unknown }[] };
    expect(data.patterns.map((p) => p.patternNumber)).toEqual([2]);
    expect(data.patterns[0].accents[0]).toBe(true);
    expect(data).toMatchObject({ patternChain: [0, 1], tempo: 96, swing: 3 });
    expect(data.instruments[15].left).toEqual(params(0.25));
  });
});
