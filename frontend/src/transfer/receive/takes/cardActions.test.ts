import { describe, expect, it } from "vitest";
import { BROKEN_OFF, take } from "../testing/receiveFixtures";
import { offeredActions } from "./cardActions";
import { INITIAL_RECEIVE, type ReceiveState, type TakesCard } from "./receiveState";

function holding(card: TakesCard, kept: number, setAside = false, partial = true): ReceiveState {
  return {
    ...INITIAL_RECEIVE,
    takes: Array.from({ length: kept }, () => take()),
    setAside: setAside ? take() : null,
    view: { kind: "takes", card, rows: [], partial: partial ? BROKEN_OFF : null },
  };
}

describe("the takes card's choices", () => {
  it.each<[string, ReceiveState, object]>([
    ["after one take", holding({ kind: "onePlayNeeded", breaksAt: 3 }, 1), { recordTake: 2, useTake: null, useWhatCameThrough: true, saveWavs: 1 }],
    ["with a part missing after two", holding({ kind: "partMissing", missing: [], nextTake: 3 }, 2), { recordTake: 3, useWhatCameThrough: true, saveWavs: 2 }],
    ["after three", holding({ kind: "stillMissing", missing: [] }, 3), { recordTake: null, useWhatCameThrough: true, saveWavs: 3 }],
    ["when take 2 heard nothing", holding({ kind: "noBackupInTake", take: 2 }, 1, true), { recordTake: 2, useWhatCameThrough: true, saveWavs: 2 }],
    ["when repairs disagree with room for a take", holding({ kind: "disagree", key: null, canRecordMore: true }, 2), { recordTake: 3, useWhatCameThrough: false }],
    ["when repairs disagree after three", holding({ kind: "disagree", key: null, canRecordMore: false }, 3), { recordTake: null }],
    ["for a different backup that came whole", holding({ kind: "differentBackup", take: 2, wholeOnItsOwn: true }, 1, true), { recordTake: null, useTake: 2, useWhatCameThrough: false, saveWavs: 2 }],
    ["for a different backup that broke off", holding({ kind: "differentBackup", take: 2, wholeOnItsOwn: false }, 1, true), { useTake: null }],
    ["with no partial reading", holding({ kind: "noBackupInTake", take: 2 }, 1, true, false), { useWhatCameThrough: false }],
  ])("%s", (_, state, offered) => expect(offeredActions(state)).toMatchObject(offered));
});
