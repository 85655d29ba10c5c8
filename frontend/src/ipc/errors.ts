// The four shapes a failed command can take on its way back from the native side. Pages match on
// `kind` and never parse answers themselves.

/** A human-readable failure sent as plain text (PO-32 and application commands, argument errors). */
export interface PlainError {
  kind: "plain";
  message: string;
}

/** A structured failure of the PO-33 commands; `take` names the recording concerned, when one is. */
export interface Po33Error {
  kind: "po33";
  code: string;
  detail: string;
  take?: number;
}

/** A structured failure of the asset library's commands. */
export interface LibraryError {
  kind: "library";
  code: string;
  message: string;
}

/** Anything else: a transport failure, a refused call or an answer of no known shape. */
export interface UnknownError {
  kind: "unknown";
  message: string;
  value: unknown;
}

export type CommandFailure = PlainError | Po33Error | LibraryError | UnknownError;

/**
 * The error every rejected `invoke`/`invokeRaw` throws. Its `message` is the failure's own
 * human-readable text so that logging it shows what happened; `failure` keeps the typed form.
 */
export class CommandError extends Error {
  readonly command: string;
  readonly failure: CommandFailure;

  constructor(command: string, failure: CommandFailure) {
    super(messageOf(failure));
    this.name = "CommandError";
    this.command = command;
    this.failure = failure;
  }
}

function messageOf(failure: CommandFailure): string {
  return failure.kind === "po33" ? failure.detail : failure.message;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Classifies a structured error value. An object with string `code` and `detail` is a PO-33
 * error (a numeric `take` is kept); one with string `code` and `message` is a library error;
 * a bare string is plain; anything else is unknown, described by its JSON text.
 */
export function classifyErrorValue(value: unknown): CommandFailure {
  if (typeof value === "string") return { kind: "plain", message: value };
  if (isRecord(value) && typeof value.code === "string") {
    if (typeof value.detail === "string") {
      const failure: Po33Error = { kind: "po33", code: value.code, detail: value.detail };
      if (typeof value.take === "number") failure.take = value.take;
      return failure;
    }
    if (typeof value.message === "string") {
      return { kind: "library", code: value.code, message: value.message };
    }
  }
  return { kind: "unknown", message: `unexpected error answer: ${safeJson(value)}`, value };
}

/**
 * Turns a failed answer (any status but 200) into its typed form: text/plain gives the text
 * itself, application/json the classified value; a JSON body that does not parse, or any other
 * content type, is unknown.
 */
export function failureFromAnswer(status: number, contentType: string, body: string): CommandFailure {
  const type = contentType.split(";")[0].trim().toLowerCase();
  if (type === "text/plain") {
    // A refusal of the caller (403) is not a command's own failure, so it stays unknown.
    if (status === 400) return { kind: "plain", message: body };
    return { kind: "unknown", message: body || `status ${status}`, value: body };
  }
  if (type === "application/json") {
    try {
      return classifyErrorValue(JSON.parse(body));
    } catch {
      return { kind: "unknown", message: `unreadable error answer (status ${status})`, value: body };
    }
  }
  return { kind: "unknown", message: `unexpected answer (status ${status}, ${type || "no type"})`, value: body };
}

function safeJson(value: unknown): string {
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}
