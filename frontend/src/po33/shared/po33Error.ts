import { CommandError } from "../../ipc";

// A failed PO-33 command as the pages handle it: the back end's stable code, its detail and,
// for take commands, the id of the take it kept. Anything that is not one of its structured
// errors is "internal".

export class Po33Error extends Error {
  override readonly name = "Po33Error";
  readonly code: string;
  readonly detail: string;
  readonly take?: number;

  constructor(code: string, detail: string, take?: number) {
    super(`${code}: ${detail}`);
    this.code = code;
    this.detail = detail;
    if (take !== undefined) this.take = take;
  }
}

/** `error` as a Po33Error: a structured failure keeps its code and take; the rest are "internal". */
export function toPo33Error(error: unknown): Po33Error {
  if (error instanceof Po33Error) return error;
  if (error instanceof CommandError && error.failure.kind === "po33") {
    return new Po33Error(error.failure.code, error.failure.detail, error.failure.take);
  }
  return new Po33Error("internal", error instanceof Error ? error.message : String(error));
}
