import { UserFacingError } from "../../../shell/actions/userFacingError";
import { holdsData, isCompleteBackup, takeFrames, type DecodedRecording, type TakeReport, type TakesDecode } from "../../decode";
import { readFailure } from "../texts/receiveTexts";
import type { ReceivedTake } from "./receivedTake";
import { INITIAL_RECEIVE, TAKE_LIMIT, type ReceiveState, type ReceiveView, type TakeRow } from "./receiveState";

// How takes become a result. A first take is read on its own; when it broke off, the merger is
// asked whether another play could fill the gap, and later takes are merged with the ones kept.
// Nothing here loads or saves: a result waits on the panel for the user to choose.

const seconds = (take: ReceivedTake) => takeFrames(take) / take.sampleRate;

/** Where a take broke off: its first gap, or its end when it never reached the transfer's tail. */
export function takeRow(report: TakeReport | undefined, take: ReceivedTake): TakeRow {
  if (!report) return { kind: "noSound" };
  const first = report.gaps[0];
  if (first) return first.endSeconds === null ? { kind: "goodUpTo", seconds: first.startSeconds } : { kind: "gapAt", seconds: first.startSeconds };
  return report.reachedEnd ? { kind: "full" } : { kind: "goodUpTo", seconds: seconds(take) };
}

function rowsOf(report: TakesDecode, takes: readonly ReceivedTake[]): TakeRow[] {
  return takes.map((take, index) => takeRow(report.takes[index], take));
}

const isWhole = (report: TakeReport | undefined) => report !== undefined && report.reachedEnd && report.gaps.length === 0;

/**
 * Whether a new take joins the ones kept: one recorded or opened while another play is asked
 * for. After a result, or with nothing kept, a take starts afresh.
 */
export function combinesWithKept(state: ReceiveState): boolean {
  return state.takes.length > 0 && (state.view.kind === "takes" || state.view.kind === "failed");
}

/** A take has come in and is being read. A take that starts afresh names the result. */
export function takeArrived(state: ReceiveState, take: ReceivedTake, silenceStopped: boolean): ReceiveState {
  const fresh = !combinesWithKept(state);
  return {
    takes: fresh ? [] : state.takes,
    setAside: null,
    view: { kind: "processing", source: take.source, silenceStopped, partial: fresh ? null : partialOf(state.view) },
    name: fresh ? take.name : state.name,
    saved: false,
  };
}

export type FirstTakeStep = "noData" | "final" | "askMerger";

/** What to do with the reading of a first take. */
export function firstTakeStep(decoded: DecodedRecording): FirstTakeStep {
  if (!holdsData(decoded)) return "noData";
  return isCompleteBackup(decoded) ? "final" : "askMerger";
}

export function firstTakeHeldNothing(state: ReceiveState, take: ReceivedTake): ReceiveState {
  const { title, noData } = readFailure(take.source);
  return { ...state, takes: [], setAside: null, view: { kind: "failed", title, message: noData } };
}

export function finalResult(state: ReceiveState, takes: readonly ReceivedTake[], result: DecodedRecording): ReceiveState {
  return { ...state, takes, setAside: null, view: { kind: "done", result, card: null, rows: [] } };
}

/**
 * A first take that broke off, with the merger's answer for it alone: when the merger also finds
 * parts missing, the take is kept and another play asked for; otherwise the take's own reading
 * is the result.
 */
export function firstTakeMerged(state: ReceiveState, take: ReceivedTake, decoded: DecodedRecording, report: TakesDecode): ReceiveState {
  if (report.outcome !== "incomplete") return finalResult(state, [take], decoded);
  const row = takeRow(report.takes[0], take);
  const breaksAt = row.kind === "goodUpTo" || row.kind === "gapAt" ? row.seconds : seconds(take);
  return {
    ...state,
    takes: [take],
    setAside: null,
    view: { kind: "takes", card: { kind: "onePlayNeeded", breaksAt }, rows: [row], partial: decoded },
  };
}

function partialOf(view: ReceiveView): DecodedRecording | null {
  return view.kind === "takes" || view.kind === "processing" ? view.partial : null;
}

/** A later take, with the merger's answer for every take kept and this one, in order. */
export function laterTakeMerged(state: ReceiveState, take: ReceivedTake, report: TakesDecode): ReceiveState {
  const all = [...state.takes, take];
  const n = all.length;
  const partial = partialOf(state.view);
  switch (report.outcome) {
    case "noTransfer": {
      if (report.noTransferTake !== n - 1) throw new UserFacingError("An earlier take held no backup.");
      const rows = [...rowsOf(report, state.takes), { kind: "noSound" } as const];
      return { ...state, setAside: take, view: { kind: "takes", card: { kind: "noBackupInTake", take: n }, rows, partial } };
    }
    case "refused": {
      const rows = rowsOf(report, all);
      if (report.refusal?.reason === "repairsDisagree") {
        const card = { kind: "disagree", key: report.refusal.key, canRecordMore: n < TAKE_LIMIT } as const;
        return { ...state, takes: all, setAside: null, view: { kind: "takes", card, rows, partial } };
      }
      const card = { kind: "differentBackup", take: n, wholeOnItsOwn: isWhole(report.takes[n - 1]) } as const;
      return { ...state, setAside: take, view: { kind: "takes", card, rows, partial } };
    }
    case "complete": {
      const card = { kind: "recovered", takes: n, lastAlone: isWhole(report.takes[n - 1]) } as const;
      return { ...state, takes: all, setAside: null, view: { kind: "done", result: report.decode!, card, rows: rowsOf(report, all) } };
    }
    case "incomplete": {
      const card =
        n < TAKE_LIMIT ? ({ kind: "partMissing", missing: report.missing, nextTake: n + 1 } as const) : ({ kind: "stillMissing", missing: report.missing } as const);
      return { ...state, takes: all, setAside: null, view: { kind: "takes", card, rows: rowsOf(report, all), partial: report.decode ?? partial } };
    }
  }
}

/** "Use What Came Through": the best partial reading becomes the result, the takes stay for saving. */
export function useWhatCameThrough(state: ReceiveState): ReceiveState {
  const view = state.view;
  if (view.kind !== "takes" || view.partial === null) return state;
  return { ...state, view: { kind: "done", result: view.partial, card: null, rows: view.rows } };
}

/** "Use Take {n}": the take set aside came through whole on its own and is read alone. */
export function useSetAsideTake(state: ReceiveState, decoded: DecodedRecording): ReceiveState {
  if (state.setAside === null) return state;
  return finalResult(state, [state.setAside], decoded);
}

/** A reading that failed: earlier takes stay, the new one is dropped. */
export function readingFailed(state: ReceiveState, source: "mic" | "file", message?: string): ReceiveState {
  const failure = readFailure(source);
  return { ...state, setAside: null, view: { kind: "failed", title: failure.title, message: message ?? failure.error } };
}

/** The number the next take gets on the card's "Record Take {n}". */
export function nextTakeNumber(state: ReceiveState): number {
  return state.takes.length + 1;
}

/** How many takes "Start Over" would discard. */
export function takesHeld(state: ReceiveState): number {
  return state.takes.length + (state.setAside ? 1 : 0);
}

export function startOver(): ReceiveState {
  return INITIAL_RECEIVE;
}
