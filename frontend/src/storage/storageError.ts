/** A failed read or write of the object database, naming the store and what was being done. */
export class StorageError extends Error {
  override name = "StorageError";

  constructor(
    readonly store: string,
    readonly operation: string,
    reason: string,
  ) {
    super(`Couldn't ${operation} "${store}": ${reason}`);
  }
}

/** A short text for whatever the database rejected with (a DOMException, an Error or nothing). */
export function reasonText(error: unknown): string {
  if (error === null || error === undefined) return "the transaction was aborted";
  if (typeof error === "object" && "message" in error) {
    const { name, message } = error as { name?: unknown; message: unknown };
    return typeof name === "string" && name !== "Error" ? `${name}: ${String(message)}` : String(message);
  }
  return String(error);
}
