// The restore dialog's steps as plain state: the instructions, the erase question, loading the
// recording, playing it, and how it ended. Every user action and every answer from the player
// is an action object; `nextRestore` says where it leads.

import type { EndReason } from "../../transfer/player/output";

export type RestoreState =
  | { step: "instructions" }
  | { step: "confirm-erase" }
  | { step: "loading" }
  | { step: "playing"; seconds: number }
  | { step: "finished" }
  | { step: "stopped" }
  | { step: "load-failed" }
  | { step: "play-failed" };

export type RestoreAction =
  | { type: "play" }
  | { type: "cancel-erase" }
  | { type: "erase" }
  | { type: "loaded"; seconds: number }
  | { type: "load-failed" }
  | { type: "ended"; reason: EndReason }
  | { type: "again" };

export const RESTORE_START: RestoreState = { step: "instructions" };

const ENDED: Record<EndReason, RestoreState> = { done: { step: "finished" }, stopped: { step: "stopped" }, failed: { step: "play-failed" } };

/** The state after `action`; an action that doesn't fit the current step changes nothing. */
export function nextRestore(state: RestoreState, action: RestoreAction): RestoreState {
  switch (action.type) {
    case "play":
      return state.step === "instructions" ? { step: "confirm-erase" } : state;
    case "cancel-erase":
      return state.step === "confirm-erase" ? RESTORE_START : state;
    case "erase":
      return state.step === "confirm-erase" ? { step: "loading" } : state;
    case "loaded":
      return state.step === "loading" ? { step: "playing", seconds: action.seconds } : state;
    case "load-failed":
      return state.step === "loading" ? { step: "load-failed" } : state;
    case "ended":
      return state.step === "playing" || state.step === "loading" ? ENDED[action.reason] : state;
    case "again":
      return isOver(state) ? RESTORE_START : state;
  }
}

/** Whether the restore has ended one way or another, so the dialog may offer to play or check. */
export function isOver(state: RestoreState): boolean {
  return state.step === "finished" || state.step === "stopped" || state.step === "load-failed" || state.step === "play-failed";
}

/** Whether audio is on its way or playing: closing the dialog then stops it. */
export function isSounding(state: RestoreState): boolean {
  return state.step === "loading" || state.step === "playing";
}
