import { describe, expect, it } from "vitest";
import type { SavedBackup } from "./backupRecord";
import { dialogBackup, nextSavedList, SAVED_LIST_START, type SavedListAction, type SavedListState } from "./savedList";

const backup = (id: string, name = id): SavedBackup => ({ id, name, source: "recording", report: { sampleRate: 48000, frames: 0 }, inspection: { bodyBytes: 0, patterns: [], sounds: [] }, dataDir: `d/${id}`, savedAt: 0 });
const a = backup("a", "Drums");
const b = backup("b");
const run = (...actions: SavedListAction[]): SavedListState => actions.reduce(nextSavedList, SAVED_LIST_START);
const loaded = (...backups: SavedBackup[]): SavedListAction => ({ type: "loaded", backups });

describe("the saved list", () => {
  it("opens a dialog for a listed backup only", () => {
    expect(dialogBackup(run(loaded(a, b), { type: "open-dialog", kind: "check", backupId: "b" }))).toBe(b);
    expect(run(loaded(a), { type: "open-dialog", kind: "restore", backupId: "zz" }).dialog).toBeNull();
  });

  it("closes the dialog of a backup that was deleted meanwhile", () => {
    expect(run(loaded(a, b), { type: "open-dialog", kind: "restore", backupId: "a" }, loaded(b)).dialog).toBeNull();
  });

  it("brings the user back to the restore after they saved a backup of the unit first", () => {
    const waiting = run(loaded(a, b), { type: "open-dialog", kind: "restore", backupId: "a" }, { type: "back-up-first" });
    expect(waiting).toMatchObject({ dialog: null, backUpFirst: { backupId: "a", name: "Drums" } });
    const back = run(loaded(a, b), { type: "open-dialog", kind: "restore", backupId: "a" }, { type: "back-up-first" }, { type: "saved" }, loaded(backup("new"), a, b));
    expect(back).toMatchObject({ dialog: { kind: "restore", backupId: "a" }, backUpFirst: null });
  });

  it("opens nothing on a save when no restore waits, and forgets a waiting restore when asked", () => {
    expect(run(loaded(a), { type: "saved" }).dialog).toBeNull();
    expect(run(loaded(a), { type: "open-dialog", kind: "restore", backupId: "a" }, { type: "back-up-first" }, { type: "cancel-back-up-first" }, { type: "saved" }).dialog).toBeNull();
  });

  it("keeps the backups it had when a read fails", () => {
    expect(run(loaded(a), { type: "load-failed" })).toMatchObject({ load: "failed", backups: [a] });
  });
});
