import type { NewLibraryItem } from "../items";
import type { DecodedTransfer } from "../../studio/actions/received";
import { plural } from "../../studio/actions/snapshot";
import { snapshotOf } from "../../studio/model/snapshot";
import { receivedOverDefaults } from "../../transfer/decode";
import { fileTakeName } from "../../transfer/receive/takes/receivedTake";

// A PO-32 recording added to the Library: a backup when the device sent patterns or its state,
// else a kit of the sounds that came through. Whatever did not come through keeps the default
// sound, never the Studio's.

export interface ReceivedTransfer extends DecodedTransfer {
  /** Whether the transfer reached its end. */
  readonly done: boolean;
}

export interface ReceivedItem {
  readonly item: NewLibraryItem<unknown>;
  readonly message: string;
}

const SOUND_ENDS = 32;

const instrumentOf = (instrument: number) => Math.min(16, Math.max(1, Math.round(instrument)));

/** The item a decoded recording becomes, with its message; null when nothing in it read. */
export function itemFromRecording(received: ReceivedTransfer, fileName: string): ReceivedItem | null {
  const hasWhole = received.patterns.length > 0 || received.state !== null;
  if (!hasWhole && received.patches.length === 0) return null;
  const name = fileTakeName(fileName);
  const doc = receivedOverDefaults(received);
  const endedEarly = received.done ? "" : " The recording ended early.";
  if (hasWhole) {
    const ends = new Set(received.patches.map((p) => `${instrumentOf(p.instrument)}:${p.side === 1 ? 1 : 0}`)).size;
    const patterns = new Set(received.patterns.map((p) => p.patternNumber)).size;
    const missing = ends < SOUND_ENDS ? " Missing sounds use the defaults." : "";
    return {
      item: { name, type: "snapshot", data: snapshotOf(doc) },
      message: `Added “${name}” as a backup: ${ends} of ${SOUND_ENDS} sounds and ${plural(patterns, "pattern")}.${missing}${endedEarly}`,
    };
  }
  const { instruments, names } = snapshotOf(doc);
  const sounds = new Set(received.patches.map((p) => instrumentOf(p.instrument))).size;
  return {
    item: { name, type: "kit", data: { instruments, names } },
    message: `Added “${name}” as a kit: ${plural(sounds, "sound")} recovered.${endedEarly}`,
  };
}
