import { po33ErrorText, type Po33DecodeResult, type Po33Error, type Po33Joined } from "../shared";
import type { HeldTake, View } from "./backupsState";
import { sameBytes } from "./joinedRecording";
import type { TakesReading } from "./readTakes";
import { TAKES } from "./texts";

// What the page shows once a new take has been read with the takes kept before it: a result, a
// card asking for another play, or the take's error. Pure: the caller carries out `discard`.

export interface TakeContext {
  /** The new take's number (1 for a first take). */
  readonly number: number;
  readonly name: string;
  readonly recordedAt: number;
  readonly damaged: boolean;
}

export interface TakeOutcome {
  readonly view: View;
  /** The takes kept waiting afterwards. */
  readonly takes: readonly HeldTake[];
  /** Back-end take ids to let go. */
  readonly discard: readonly number[];
  /** For a merged result: the stretches of the takes (by id) that make the recording to play. */
  readonly join?: { readonly segments: readonly Po33Joined[]; readonly takes: ReadonlyMap<number, Uint8Array> };
}

const FAILED_TITLE = "Couldn't Read the Backup";

function idsOf(takes: readonly HeldTake[]): number[] {
  return takes.flatMap((take) => (take.id === null ? [] : [take.id]));
}

function done(result: Po33DecodeResult, context: TakeContext, fields: { recordingWav: Uint8Array | null; takes: readonly HeldTake[]; note: string | null }): View {
  return {
    kind: "done",
    result,
    source: "recording",
    name: context.name,
    recordingWav: fields.recordingWav,
    takes: fields.takes,
    note: fields.note,
    cantRestore: fields.recordingWav === null,
    damaged: context.damaged,
    recordedAt: context.recordedAt,
    saved: false,
  };
}

function card(title: string, text: string, recordTake: number): View {
  return { kind: "takes", title, text, recordTake, waiting: false };
}

function failedOutcome(error: Po33Error, context: TakeContext, newest: HeldTake, kept: readonly HeldTake[]): TakeOutcome {
  const view: View = { kind: "failed", title: FAILED_TITLE, text: po33ErrorText(error.code, "take").text, recordingWav: newest.wav, recordedAt: context.recordedAt, recordTake: kept.length > 0 ? kept.length + 1 : null };
  return { view, takes: kept, discard: error.take === undefined ? [] : [error.take] };
}

/** The outcome of `reading`, in which the newest take is the last of the takes read. */
export function takeOutcome(reading: TakesReading, context: TakeContext): TakeOutcome {
  const takes = reading.takes;
  const newest = takes[takes.length - 1];
  const kept = takes.slice(0, -1);
  if (reading.kind === "result") {
    const { result } = reading;
    if (!result.merge) {
      // The take holds the whole backup by itself: the earlier ones aren't needed any more.
      const note = reading.readAt > 0 ? TAKES.completeAfterEarlier(reading.readAt + 1) : null;
      return { view: done(result, context, { recordingWav: takes[reading.readAt].wav, takes: [], note }), takes: [], discard: idsOf(kept) };
    }
    const wavs = new Map(takes.flatMap((take) => (take.id === null ? [] : [[take.id, take.wav] as const])));
    // Restorable only once the joined recording is built and checked (`checkedJoin`).
    return { view: done(result, context, { recordingWav: null, takes, note: null }), takes, discard: [], join: { segments: result.merge.joined, takes: wavs } };
  }
  const { error } = reading;
  const number = takes.length;
  switch (error.code) {
    case "takes-incomplete":
      if (error.take === undefined) break;
      return { view: number >= 3 ? card(TAKES.stillMissingAfter3.title, TAKES.stillMissingAfter3.text, number + 1) : card(TAKES.stillMissing.title, TAKES.stillMissing.text, number + 1), takes, discard: [] };
    case "takes-disagree": {
      const different = TAKES.differentBackup(number);
      return { view: card(different.title, different.text, 1), takes: [], discard: idsOf(takes) };
    }
    case "takes-unaligned": {
      const unaligned = TAKES.notAligned(number);
      return { view: card(unaligned.title, unaligned.text, number), takes: kept, discard: error.take === undefined ? [] : [error.take] };
    }
    case "no-signal":
    case "not-found":
      if (number > 1 && (error.code === "no-signal" || error.take === undefined)) {
        const none = TAKES.noSound(number);
        return { view: card(none.title, none.text, number), takes: kept, discard: [] };
      }
      if (number === 1 && error.take !== undefined) {
        return { view: card(TAKES.oneMorePlay.title, TAKES.oneMorePlay.text, 2), takes, discard: [] };
      }
      break;
  }
  return failedOutcome(error, context, newest, kept);
}

/**
 * A merged result restores the unit with its joined recording only when that recording decodes
 * to the same body (`joinedBody`); otherwise it can't restore.
 */
export function checkedJoin(view: View, joined: Uint8Array | null, joinedBody: Uint8Array | null): View {
  if (view.kind !== "done") return view;
  if (joined && joinedBody && sameBytes(joinedBody, view.result.body)) return { ...view, recordingWav: joined, cantRestore: false };
  return { ...view, recordingWav: null, cantRestore: true };
}

/** The card for takes found waiting at start-up that don't finish the backup by themselves. */
export function waitingCard(count: number, when: string): View {
  return { kind: "takes", title: TAKES.waitingTitle(count), text: TAKES.waitingText(count, when), recordTake: count + 1, waiting: true };
}

export const CANT_RESTORE_TEXT = TAKES.cantRestore;
