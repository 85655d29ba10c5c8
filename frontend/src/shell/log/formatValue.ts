import { isSecretName } from "./redact";

/** The largest JSON text an object may produce in the log. */
export const OBJECT_BUDGET = 20000;
export const TOO_BIG = "[object too big to log]";
export const UNLOGGABLE = "[object that could not be logged]";

/**
 * One console argument as log text: strings as they are, errors as "name: message", other
 * objects as JSON without the fields whose names look secret; "[object too big to log]"
 * beyond the budget and "[object that could not be logged]" when it can't be written (cycles,
 * throwing getters).
 */
export function formatValue(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  if (value === undefined) return "undefined";
  if (typeof value === "function") return `[function ${value.name || "anonymous"}]`;
  if (typeof value === "bigint" || typeof value === "symbol") return value.toString();
  if (typeof value !== "object" || value === null) return String(value);
  try {
    const text = JSON.stringify(value, (key, field: unknown) => (key !== "" && isSecretName(key) ? undefined : field));
    if (text === undefined) return UNLOGGABLE;
    return text.length > OBJECT_BUDGET ? TOO_BIG : text;
  } catch {
    return UNLOGGABLE;
  }
}

/** Console arguments joined by spaces, as the console shows them. */
export function formatArgs(args: readonly unknown[]): string {
  return args.map(formatValue).join(" ");
}
