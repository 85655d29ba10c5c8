import { notify } from "../../shell/actions/notify";
import { runAction } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import { setStatus } from "../../shell/status";

// The Library's actions report on the status line; a failure that leaves the user's work unsaved
// is also shown in a toast, so it is not missed.

/**
 * Runs `action` under `label`. A failure is logged as "[label] {error}" and `friendly` (or a
 * user-facing error's own text) goes to the status line, and to a red toast titled `failureTitle`
 * when one is given. Resolves with the result, or undefined after a failure.
 */
export function runReported<T>(label: string, friendly: string, action: () => Promise<T>, failureTitle?: string): Promise<T | undefined> {
  return runAction(label, friendly, action, {
    logError: (line) => log.error(line),
    showError: (message) => {
      setStatus(message);
      if (failureTitle) notify(failureTitle, message, "red");
    },
  });
}
