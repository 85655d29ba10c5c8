import { describe, expect, it } from "vitest";
import { factoryDocument, factoryView } from "../../../studio/model/factory";
import { defaultParams } from "../../../studio/model/params";
import { patch, pattern, reading } from "../testing/receiveFixtures";
import { backupSavedMessage, kitSavedMessage, recordingSavedMessage } from "./finishTexts";
import { backupItem, kitItem } from "./resultItems";

const oneSoundShort = reading({ patches: reading().patches.filter((p) => !(p.instrument === 2 && p.side === 1)) });

describe("what the finishing actions say", () => {
  it.each([
    [reading(), "Saved the backup to the Library: all 16 sounds, 2 patterns, tempo and swing."],
    [
      reading({ ...oneSoundShort, patterns: [pattern(5)] }),
      "Saved the backup to the Library: 15 of 16 sounds, 1 pattern, tempo and swing. Where a sound's A or B didn't come through, it keeps the Studio's current settings.",
    ],
  ])("after saving a backup", (result, message) => expect(backupSavedMessage(result)).toBe(message));

  it.each([
    [reading(), "Saved a kit to the library (16 sounds recovered)."],
    [reading({ patches: [patch(9, 1)] }), "Saved a kit to the library (1 sound recovered)."],
  ])("after saving the sounds", (result, message) => expect(kitSavedMessage(result)).toBe(message));

  it.each([
    [1, "Saved the recording to ~/Downloads/a.wav"],
    [3, "Saved 3 takes, the last to ~/Downloads/a.wav"],
  ])("after saving %d take(s)", (takes, message) => expect(recordingSavedMessage(takes, "~/Downloads/a.wav")).toBe(message));
});

describe("the items a result is saved as", () => {
  const studio = { doc: factoryDocument(), view: factoryView() };
  const received = { ...defaultParams(), oscFreq: 0.9 };
  const result = reading({ patches: [{ instrument: 2, side: 1, params: received }], patterns: [pattern(3)], state: { tempo: 90, swingTimes12: 4, patternNumbers: [3] } });

  it("a backup keeps the Studio's sound where an end didn't come through, and takes the received patterns and timing", () => {
    const item = backupItem(studio, result, "From the PO");
    const data = item.data as { instruments: { left: unknown; right: unknown }[]; patterns: { patternNumber: number }[]; tempo: number; swing: number; patternChain: number[] };
    expect(item).toMatchObject({ name: "From the PO", type: "snapshot" });
    expect(data.instruments[1].right).toEqual(received);
    expect(data.instruments[1].left).toEqual(studio.doc.kit[1].left);
    expect(data.patterns.map((p) => p.patternNumber)).toEqual([3]);
    expect([data.tempo, data.swing, data.patternChain]).toEqual([90, 4, [3]]);
  });

  it("a kit has the default sound where an end didn't come through, and no names", () => {
    const item = kitItem(result, "Sounds");
    const data = item.data as { instruments: { left: unknown; right: unknown }[]; names: string[] };
    expect(item.type).toBe("kit");
    expect(data.instruments[1]).toMatchObject({ left: defaultParams(), right: received });
    expect(data.instruments[0].left).toEqual(defaultParams());
    expect(data.names.every((name) => name === "")).toBe(true);
  });
});
