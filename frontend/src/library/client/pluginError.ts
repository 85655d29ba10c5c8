import { CommandError } from "../../ipc";

// Failures of the library's commands, reduced to a code the pages can act on and a message for
// the log.

/** The codes the library sends; anything else arrives as "unknown". */
export const LIBRARY_ERROR_CODES = [
  "not-found", "unknown-kind", "invalid-name", "invalid-path", "name-taken", "slot-occupied",
  "relocation-refused", "invalid-transition", "recovery-not-verified", "recovery-invalid",
  "hash-mismatch", "corrupt", "locked", "library-locked", "dialog-missing", "busy",
  "share-failed", "out-of-scope", "restore-refused", "held", "invalid", "io", "json", "fault",
] as const;

export type LibraryErrorCode = (typeof LIBRARY_ERROR_CODES)[number] | "unknown";

export class PluginError extends Error {
  override name = "PluginError";

  constructor(
    readonly code: LibraryErrorCode,
    message: string,
  ) {
    super(message);
  }
}

function knownCode(code: string): LibraryErrorCode {
  return (LIBRARY_ERROR_CODES as readonly string[]).includes(code) ? (code as LibraryErrorCode) : "unknown";
}

/**
 * The PluginError for whatever a command rejected with: a library error keeps its code (an
 * unfamiliar one becomes "unknown"); a plain string, such as the shell's complaint about a
 * missing argument, and anything else are "unknown".
 */
export function toPluginError(error: unknown): PluginError {
  if (error instanceof PluginError) return error;
  if (error instanceof CommandError) {
    const { failure } = error;
    if (failure.kind === "library") return new PluginError(knownCode(failure.code), failure.message);
    return new PluginError("unknown", error.message);
  }
  if (typeof error === "string") return new PluginError("unknown", error);
  return new PluginError("unknown", error instanceof Error ? error.message : String(error));
}

/** Whether the library refused because another process or an access check holds it. */
export function isLockedOut(error: unknown): boolean {
  return error instanceof PluginError && (error.code === "locked" || error.code === "library-locked");
}
