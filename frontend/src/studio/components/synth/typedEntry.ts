import type { ParamDefinition } from "../../model/params";
import type { Params } from "../../model/types";

// What a value typed into a parameter's display field comes to.

export type TypedEntry = { readonly value: number } | { readonly refusal: string };

/** The value `text` asks `def` for on `end`, or the status line's word on why it was refused. */
export function readTypedEntry(def: ParamDefinition, text: string, end: Params): TypedEntry {
  const value = def.parseEntry(text, end);
  if (value === null || !Number.isFinite(value)) return { refusal: `I couldn't read “${text.trim()}” for ${def.label}. Type a number, with a unit if you like.` };
  return { value };
}
