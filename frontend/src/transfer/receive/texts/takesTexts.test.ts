import { describe, expect, it } from "vitest";
import type { MissingSpan, PartKey } from "../../decode";
import type { TakesCard } from "../takes/receiveState";
import { clockTime, spanName, takeRowText, takesCardTexts, takesHeading } from "./takesTexts";
import { startOverQuestion } from "./receiveTexts";

const sound = (instrument: number, side: number): PartKey => ({ kind: "patch", instrument, side });
const pattern = (number: number): PartKey => ({ kind: "pattern", number });
const STATE: PartKey = { kind: "state" };

describe("naming what went missing", () => {
  it.each<[MissingSpan, string]>([
    [{ after: pattern(2), before: pattern(3) }, "the part between patterns 3 and 4"],
    [{ after: sound(16, 1), before: pattern(0) }, "the part between sound 16 B and pattern 1"],
    [{ after: sound(3, 0), before: STATE }, "the part between sound 3 A and the tempo and swing"],
    [{ after: null, before: sound(1, 0) }, "the start, before sound 1 A"],
    [{ after: pattern(15), before: null }, "the end, after pattern 16"],
    [{ after: null, before: null }, "the whole backup"],
  ])("%j reads %s", (span, name) => expect(spanName(span)).toBe(name));

  it.each([
    [0, "0:00"],
    [9.99, "0:09"],
    [75.9, "1:15"],
    [-1, "0:00"],
  ])("%d s reads %s", (seconds, text) => expect(clockTime(seconds)).toBe(text));

  it.each([
    [{ kind: "full" } as const, "Came through in full"],
    [{ kind: "goodUpTo", seconds: 21.4 } as const, "Good up to 0:21"],
    [{ kind: "gapAt", seconds: 8 } as const, "Gap at 0:08"],
    [{ kind: "noSound" } as const, "No backup sound"],
  ])("a take row %j reads %s", (row, text) => expect(takeRowText(row)).toBe(text));

  it("heads the card with the newest take out of three", () => expect(takesHeading(2)).toBe("PO-32 Backup · Take 2 of 3"));
});

const lost = (...spans: MissingSpan[]) => spans;
const BETWEEN = { after: pattern(3), before: pattern(4) };

describe("the takes card", () => {
  it.each<[string, TakesCard, string, string, string | undefined]>([
    [
      "after a first take that broke off",
      { kind: "onePlayNeeded", breaksAt: 83 },
      "One More Play Needed",
      "Take 1 is kept, but the backup didn't come through in full: it breaks off at 1:23. Play the same backup once more and I'll try to fill the gap from the new take.",
      "Don't change any sounds or patterns on the PO\u201132 first. When the lead-in ends, press write + sound.",
    ],
    [
      "with one stretch lost by both takes",
      { kind: "partMissing", missing: lost(BETWEEN), nextTake: 3 },
      "One Part Still Missing",
      "Every take lost the part between patterns 4 and 5. Play it a third time and I'll try to combine the takes.",
      "Check the level first: the meter should move well without reaching the end. Keep the room quiet while it sends.",
    ],
    [
      "with several stretches lost, asking for a second take",
      { kind: "partMissing", missing: lost({ after: null, before: sound(1, 0) }, BETWEEN), nextTake: 2 },
      "One Part Still Missing",
      "Every take lost 2 parts, starting with the start, before sound 1 A. Play it once more and I'll try to combine the takes.",
      "Check the level first: the meter should move well without reaching the end. Keep the room quiet while it sends.",
    ],
    [
      "after three takes",
      { kind: "stillMissing", missing: lost({ after: sound(2, 1), before: null }) },
      "Still Missing After 3 Takes",
      "Every take lost the end, after sound 2 B, so another play won't fix it. Try another cable or input, or bring the PO\u201132 closer to the microphone, then start over.",
      undefined,
    ],
    [
      "when the repairs of two takes disagree",
      { kind: "disagree", key: sound(7, 0), canRecordMore: true },
      "The Takes Don't Agree",
      "The takes don't agree on sound 7 A, so I can't tell which is right.",
      "Play it once more and I'll go with the take that reads it cleanly, or start over.",
    ],
    [
      "when a different backup came whole",
      { kind: "differentBackup", take: 3, wholeOnItsOwn: true },
      "Take 3 Is a Different Backup",
      "Nothing has been loaded or saved. Take 3 came through in full on its own, so you can use it as the backup the PO\u201132 holds now.",
      undefined,
    ],
    [
      "when a different backup broke off",
      { kind: "differentBackup", take: 2, wholeOnItsOwn: false },
      "Take 2 Is a Different Backup",
      "Nothing has been loaded or saved. Start over and play the backup once, as it is now.",
      undefined,
    ],
    [
      "when take 2 filled the gap",
      { kind: "recovered", takes: 2, lastAlone: false },
      "Backup Recovered From 2 Takes",
      "Take 2 filled the gap in take 1. They match wherever they overlap. Load it in the Studio, or name it and save it.",
      undefined,
    ],
    [
      "when three takes filled the gaps",
      { kind: "recovered", takes: 3, lastAlone: false },
      "Backup Recovered From 3 Takes",
      "The takes filled each other's gaps. They match wherever they overlap. Load it in the Studio, or name it and save it.",
      undefined,
    ],
    ["when take 2 was whole", { kind: "recovered", takes: 2, lastAlone: true }, "Backup Recovered From 2 Takes", "Take 2 came through complete, so the earlier take isn't needed.", undefined],
    ["when take 3 was whole", { kind: "recovered", takes: 3, lastAlone: true }, "Backup Recovered From 3 Takes", "Take 3 came through complete, so the earlier takes aren't needed.", undefined],
  ])("%s", (_, card, title, body, advice) => {
    expect(takesCardTexts(card)).toEqual({ title, body, ...(advice === undefined ? {} : { advice }) });
  });

  it("names the take with no backup sound in it", () => {
    const texts = takesCardTexts({ kind: "noBackupInTake", take: 2 });
    expect(texts.title).toBe("Take 2 Didn't Pick Up the Backup");
    expect(texts.body).toMatch(/^There's no backup sound in take 2\./);
  });

  it.each([
    [1, "Discard This Take?", "It hasn't been saved. Keep it to save or load it."],
    [2, "Discard 2 Takes?", "Both takes will be deleted from the app. Keep them to save or load what came through."],
    [3, "Discard 3 Takes?", "All 3 takes will be deleted from the app. Keep them to save or load what came through."],
  ])("Start Over with %d take(s) asks %s", (takes, title, body) => expect(startOverQuestion(takes)).toEqual({ title, body }));
});
