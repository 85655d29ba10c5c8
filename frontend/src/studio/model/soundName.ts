import { MAX_NAME_LENGTH } from "./types";

/** A sound name as stored: a string trimmed to at most 16 characters; anything else is no name. */
export function cleanSoundName(value: unknown): string {
  return typeof value === "string" ? value.trim().slice(0, MAX_NAME_LENGTH).trim() : "";
}

/** The name shown for sound `index` (0..15): its own, or "Sound 01" … "Sound 16" when it has none. */
export function soundDisplayName(index: number, name: string): string {
  return name || `Sound ${String(index + 1).padStart(2, "0")}`;
}
