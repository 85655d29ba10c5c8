import { runAction } from "../actions/runAction";
import { log } from "../log";
import { statusLine } from "./statusLine";

// A user action run under a label, reporting on the status line as it goes: "{label}...", then
// "{label} done.", "{label} cancelled." or, on failure, what the user should know (the raw error
// goes to the log).

/** What an action resolves with when the user backed out, e.g. dismissed a save dialog. */
export const CANCELLED = Object.freeze({ cancelled: true as const });
export type Cancelled = typeof CANCELLED;

export function isCancelled(value: unknown): value is Cancelled {
  return value === CANCELLED;
}

/**
 * Runs `action` under `label`. A failure is logged as "[label] {error}" and the status line shows
 * `friendly`, or the error's own text when it is a UserFacingError. Resolves with the action's
 * result, or undefined when it failed or was cancelled.
 */
export async function runLabelled<T>(label: string, friendly: string, action: () => Promise<T>): Promise<Exclude<T, Cancelled> | undefined> {
  statusLine.set(`${label}...`);
  let failed = false;
  const result = await runAction(label, friendly, action, {
    logError: (line) => log.error(line),
    showError: (message) => {
      failed = true;
      statusLine.set(message);
    },
  });
  if (failed) return undefined;
  if (isCancelled(result)) {
    statusLine.set(`${label} cancelled.`);
    return undefined;
  }
  statusLine.set(`${label} done.`);
  return result as Exclude<T, Cancelled>;
}
