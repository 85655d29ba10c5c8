import { describe, expect, it } from "vitest";
import type { DecodedRecording } from "../../decode";
import { patch, pattern, reading, take } from "../testing/receiveFixtures";
import { resultSummary, resultTitle } from "./resultTexts";

const recovered = (counts: Partial<{ skippedEvents: number; repairedBits: number; redemodulated: number }>) => ({
  recovery: { skippedEvents: 0, repairedBits: 0, redemodulated: 0, ...counts },
});

describe("the result summary", () => {
  it.each<[string, Partial<DecodedRecording>, string[]]>([
    ["a whole backup", {}, ["16 sounds, 2 patterns and the timing came through."]],
    ["one sound and one pattern, no state", { patches: [patch(4, 0), patch(4, 1)], patterns: [pattern(2)], state: null }, ["1 sound and 1 pattern came through."]],
    ["a recording that ended early", { patterns: [], done: false }, ["16 sounds, 0 patterns and the timing came through.", "The recording ended early."]],
    ["one damaged part skipped", recovered({ skippedEvents: 1, repairedBits: 3 }), ["16 sounds, 2 patterns and the timing came through.", "1 damaged part was skipped."]],
    ["damaged parts skipped", recovered({ skippedEvents: 3 }), ["16 sounds, 2 patterns and the timing came through.", "3 damaged parts were skipped."]],
    ["bits repaired", recovered({ repairedBits: 2 }), ["16 sounds, 2 patterns and the timing came through.", "Some errors were repaired."]],
    ["parts read again", recovered({ redemodulated: 1 }), ["16 sounds, 2 patterns and the timing came through.", "Some errors were repaired."]],
    ["a clean pass of the recovery decoder", recovered({}), ["16 sounds, 2 patterns and the timing came through."]],
  ])("of %s", (_, overrides, lines) => expect(resultSummary(reading(overrides), [take("file")])).toEqual(lines));

  it.each([
    ["clips at 0.99", 0.99, "mic", "It clips: lower the input level."],
    ["is very quiet below 0.05", 0.049, "mic", "It is very quiet: raise the input level."],
    ["is fine at 0.05", 0.05, "mic", null],
    ["is fine below 0.99", 0.98, "mic", null],
    ["is silent, not quiet, at 0", 0, "mic", null],
    ["says nothing of an opened file's level", 1, "file", null],
  ] as const)("of a take that %s", (_, peak, source, line) => {
    const lines = resultSummary(reading(), [take(source, { peak })]);
    expect(lines.slice(1)).toEqual(line === null ? [] : [line]);
  });
});

describe("the result title", () => {
  it.each<[string, Partial<DecodedRecording>, string, string]>([
    ["a whole clean backup", {}, "Backup Ready", "It read without errors. Load it in the Studio, or name it and save it."],
    ["a whole backup the recovery decoder mended", recovered({ repairedBits: 4 }), "Backup Ready", "It read after I repaired some errors. Check it in the Studio before you rely on it, or name it and save it."],
    ["a backup that never reached its end", { done: false }, "Some of the Backup Came Through", "Part of it didn't read. You can still save or load what did, or record it again."],
    ["a backup with a skipped part", recovered({ skippedEvents: 1 }), "Some of the Backup Came Through", "Part of it didn't read. You can still save or load what did, or record it again."],
    ["a backup with one sound end short", { patches: reading().patches.slice(1) }, "Some of the Backup Came Through", "Part of it didn't read. You can still save or load what did, or record it again."],
  ])("of %s", (_, overrides, title, body) => expect(resultTitle(reading(overrides))).toEqual({ title, body }));
});
