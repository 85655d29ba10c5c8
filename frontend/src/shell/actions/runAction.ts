import { UserFacingError } from "./userFacingError";

export interface ActionReporting {
  /** Writes the failure to the log. */
  logError: (line: string) => void;
  /** Shows the user what went wrong. */
  showError: (message: string) => void;
}

/** An error's text as logged: its message with a leading "Error: " removed. */
export function errorText(error: unknown): string {
  const text = error instanceof Error ? error.message : typeof error === "string" ? error : String(error);
  return text.replace(/^Error: /, "");
}

/**
 * Runs a user action under `label`. On failure logs "[label] {error}" and shows `friendly`, or the
 * error's own text when the interface raised a UserFacingError. Resolves with the action's result,
 * or undefined when it failed.
 */
export async function runAction<T>(label: string, friendly: string, action: () => Promise<T>, reporting: ActionReporting): Promise<T | undefined> {
  try {
    return await action();
  } catch (error) {
    reporting.logError(`[${label}] ${errorText(error)}`);
    reporting.showError(error instanceof UserFacingError ? error.message : friendly);
    return undefined;
  }
}
