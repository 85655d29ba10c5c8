import { describe, expect, it } from "vitest";
import { nextRestore, RESTORE_START, type RestoreAction, type RestoreState } from "./restoreFlow";

const run = (...actions: RestoreAction[]): RestoreState => actions.reduce(nextRestore, RESTORE_START);

describe("the restore dialog's steps", () => {
  it.each<[string, RestoreAction[], RestoreState]>([
    ["Play Backup asks before erasing", [{ type: "play" }], { step: "confirm-erase" }],
    ["Cancel goes back to the instructions", [{ type: "play" }, { type: "cancel-erase" }], { step: "instructions" }],
    ["Erase and Restore loads the recording", [{ type: "play" }, { type: "erase" }], { step: "loading" }],
    ["a loaded recording plays", [{ type: "play" }, { type: "erase" }, { type: "loaded", seconds: 91 }], { step: "playing", seconds: 91 }],
    ["played to the end is finished", [{ type: "play" }, { type: "erase" }, { type: "loaded", seconds: 9 }, { type: "ended", reason: "done" }], { step: "finished" }],
    ["a stop ends it stopped", [{ type: "play" }, { type: "erase" }, { type: "loaded", seconds: 9 }, { type: "ended", reason: "stopped" }], { step: "stopped" }],
    ["a stop while loading ends it stopped", [{ type: "play" }, { type: "erase" }, { type: "ended", reason: "stopped" }], { step: "stopped" }],
    ["an output that fails is reported", [{ type: "play" }, { type: "erase" }, { type: "loaded", seconds: 9 }, { type: "ended", reason: "failed" }], { step: "play-failed" }],
    ["a recording that can't be loaded is reported", [{ type: "play" }, { type: "erase" }, { type: "load-failed" }], { step: "load-failed" }],
    ["after the end it can play again", [{ type: "play" }, { type: "erase" }, { type: "load-failed" }, { type: "again" }], { step: "instructions" }],
  ])("%s", (_, actions, expected) => {
    expect(run(...actions)).toEqual(expected);
  });

  it.each<[string, RestoreAction[]]>([
    ["nothing plays without the erase question answered", [{ type: "erase" }]],
    ["a late end from an earlier play doesn't move the instructions", [{ type: "ended", reason: "done" }]],
    ["a load that answers after Cancel is ignored", [{ type: "play" }, { type: "cancel-erase" }, { type: "loaded", seconds: 3 }]],
  ])("%s", (_, actions) => {
    expect(run(...actions)).toEqual(RESTORE_START);
  });
});
