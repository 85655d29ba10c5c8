import type { SavedBackup } from "../saved";
import type { DoneView } from "./backupsState";

/** A saved backup opened from the list, shown as a result that is already in the library. */
export function savedResultView(record: SavedBackup, body: Uint8Array): DoneView {
  return {
    kind: "done",
    result: { report: record.report, inspection: record.inspection, body },
    source: record.source,
    name: record.name,
    recordingWav: null,
    takes: [],
    note: null,
    cantRestore: record.restore === false,
    damaged: false,
    recordedAt: record.savedAt,
    saved: true,
  };
}
