import { describe, expect, it } from "vitest";
import { isAckAccepted, nextFirstRunDialog, type FirstRunState } from "./firstRun";
import { expiredLogFiles } from "./logCleanup";
import { isAutomatedRun, progressAfter, splashDurationMs } from "./splash";

const settled: FirstRunState = {
  devicePickerDone: true, ownedWasWritten: true, ackAccepted: true, analyticsDecided: true,
  betaTester: false, betaConsentStored: false, tourDone: true, automated: false,
};

describe("first-run dialogs", () => {
  it.each<[Partial<FirstRunState>, string | null]>([
    [{}, null],
    [{ devicePickerDone: false, ownedWasWritten: false, ackAccepted: false }, "devicePicker"],
    [{ devicePickerDone: false, ownedWasWritten: true }, null],
    [{ ackAccepted: false, analyticsDecided: false }, "firstRunAck"],
    [{ ackAccepted: null }, null],
    [{ analyticsDecided: false, tourDone: false }, "analytics"],
    [{ betaTester: true }, "betaReask"],
    [{ betaTester: true, betaConsentStored: true, tourDone: false }, "tour"],
    [{ tourDone: false, automated: true }, null],
  ])("%j opens %s", (change, dialog) => {
    expect(nextFirstRunDialog({ ...settled, ...change })).toBe(dialog);
  });

  it("accepts a stored acknowledgement of version 1", () => {
    expect([{ version: 1, acceptedAt: "x" }, { version: 0 }, "yes", null].map(isAckAccepted)).toEqual([true, false, false, false]);
  });
});

describe("splash", () => {
  it("fills 6 % per tick, closes after 1700 ms or 500 ms with reduced motion", () => {
    expect([0, 1, 10, 17, 20].map(progressAfter)).toEqual([0, 6, 60, 100, 100]);
    expect([splashDurationMs(false), splashDurationMs(true)]).toEqual([1700, 500]);
  });

  it("recognises automated runs", () => {
    expect(isAutomatedRun(false, "?skipModals=true")).toBe(true);
    expect(isAutomatedRun(true, "")).toBe(true);
    expect(isAutomatedRun(false, "?skipModals=1")).toBe(false);
  });
});

describe("log cleanup", () => {
  it("deletes only dated logs older than 7 days", () => {
    const now = new Date(2025, 5, 20, 12, 0, 0).getTime();
    const names = ["session.log", "session_2025-06-01_10-00-00.log", "session_2025-06-19_10-00-00.log", "session.log.2025-06-10", "session.log.2025-06-18", "notes.txt"];
    expect(expiredLogFiles(names, now)).toEqual(["session_2025-06-01_10-00-00.log", "session.log.2025-06-10"]);
  });
});
