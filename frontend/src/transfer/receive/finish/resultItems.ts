import { makeLibraryItem, type LibraryItem } from "../../../library/items";
import { loadReceived } from "../../../studio/actions/received";
import { snapshotOf } from "../../../studio/model/snapshot";
import type { StudioState } from "../../../studio/model/types";
import { receivedOverDefaults, type DecodedRecording } from "../../decode";

// The library items a received result is saved as.

/** A backup: the result laid over the Studio as it is now, so what didn't come through keeps the Studio's settings. */
export function backupItem(studio: StudioState, result: DecodedRecording, name: string): LibraryItem {
  const doc = loadReceived.perform(studio, { ...result, state: result.state ?? {} }).state.doc;
  return makeLibraryItem({ name, type: "snapshot", data: snapshotOf(doc) });
}

/** A kit of the received sounds alone; an end that didn't come through has the default sound. */
export function kitItem(result: DecodedRecording, name: string): LibraryItem {
  const { instruments, names } = snapshotOf(receivedOverDefaults({ patches: result.patches, patterns: [], state: null }));
  return makeLibraryItem({ name, type: "kit", data: { instruments, names } });
}
