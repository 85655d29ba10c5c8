import type { ReceiveState, TakesCard } from "./receiveState";

// Which choices the takes card offers: another take only while it can still help, "Use Take {n}"
// only for a take that came through whole on its own, and the partial reading only when there is one.

export interface OfferedActions {
  /** The number of the take "Record Take {n}" would record, or null. */
  readonly recordTake: number | null;
  readonly useTake: number | null;
  readonly useWhatCameThrough: boolean;
  /** How many takes "Save WAV(s)" would write. */
  readonly saveWavs: number;
}

function recordTake(card: TakesCard, kept: number): number | null {
  switch (card.kind) {
    case "onePlayNeeded":
    case "noBackupInTake":
      return kept + 1;
    case "partMissing":
      return card.nextTake;
    case "disagree":
      return card.canRecordMore ? kept + 1 : null;
    default:
      return null;
  }
}

export function offeredActions(state: ReceiveState): OfferedActions | null {
  const view = state.view;
  if (view.kind !== "takes") return null;
  const card = view.card;
  return {
    recordTake: recordTake(card, state.takes.length),
    useTake: card.kind === "differentBackup" && card.wholeOnItsOwn ? card.take : null,
    useWhatCameThrough: view.partial !== null && card.kind !== "differentBackup" && card.kind !== "disagree",
    saveWavs: state.takes.length + (state.setAside ? 1 : 0),
  };
}
