import { CommandError } from "../../ipc";

/**
 * A binary answer as bytes. Shells hand bytes over as a Uint8Array, an ArrayBuffer or a plain
 * list of numbers; anything else is "unexpected response".
 */
export function binaryAnswer(command: string, value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (Array.isArray(value) && value.every((n) => typeof n === "number" && Number.isInteger(n) && n >= 0 && n <= 255)) {
    return Uint8Array.from(value as number[]);
  }
  throw new CommandError(command, { kind: "unknown", message: "unexpected response", value });
}
