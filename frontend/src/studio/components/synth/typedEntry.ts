import type { ParamSpec } from "../../model/params";
import type { Params } from "../../model/types";

// What a value typed into a parameter's display field comes to.

export type TypedEntry = { readonly value: number } | { readonly refusal: string };

/** The value `text` asks `spec` for on `end`, or the status line's word on why it was refused. */
export function readTypedEntry(spec: ParamSpec, text: string, end: Params): TypedEntry {
  const value = spec.parseEntry(text, end);
  if (value === null || !Number.isFinite(value)) return { refusal: `I couldn't read “${text.trim()}” for ${spec.label}. Type a number, with a unit if you like.` };
  return { value };
}
