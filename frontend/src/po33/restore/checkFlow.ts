import type { CheckedTake } from "./checkTake";
import type { CheckResult } from "./compareRestore";

// "Check the Restore" as plain state: ready to record (with what went wrong last, if anything),
// recording the check take, comparing it, and the three ways it ends.

export interface Notice {
  title: string;
  body: string;
}

export type CheckPhase = "check-ready" | "recording" | "processing" | "checked" | "differs" | "check-failed";

export type CheckState =
  | { phase: "check-ready"; notice?: Notice }
  | { phase: "recording" }
  | { phase: "processing" }
  | { phase: "checked" | "differs" | "check-failed"; result: CheckResult; note?: string };

export type CheckAction =
  | { type: "record" }
  | { type: "not-recorded"; notice: Notice }
  | { type: "take" }
  | { type: "compared"; checked: CheckedTake }
  | { type: "again" };

export const CHECK_START: CheckState = { phase: "check-ready" };

function ended({ result, note }: CheckedTake): CheckState {
  const phase = result.kind === "checked" ? "checked" : result.kind === "differs" ? "differs" : "check-failed";
  return note === undefined ? { phase, result } : { phase, result, note };
}

/** The state after `action`; an action that doesn't fit the current phase changes nothing. */
export function nextCheck(state: CheckState, action: CheckAction): CheckState {
  switch (action.type) {
    case "record":
      return state.phase === "check-ready" ? { phase: "recording" } : state;
    case "not-recorded":
      return state.phase === "recording" || state.phase === "processing" ? { phase: "check-ready", notice: action.notice } : state;
    case "take":
      return state.phase === "recording" ? { phase: "processing" } : state;
    case "compared":
      return state.phase === "processing" ? ended(action.checked) : state;
    case "again":
      return state.phase === "checked" || state.phase === "differs" || state.phase === "check-failed" ? CHECK_START : state;
  }
}

/** The stepper's active step: 0 "Back Up" while recording, 1 "Compare" while comparing, 2 once both are done. */
export function checkStep(state: CheckState): 0 | 1 | 2 {
  if (state.phase === "check-ready" || state.phase === "recording") return 0;
  return state.phase === "processing" ? 1 : 2;
}
