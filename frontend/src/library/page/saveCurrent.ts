import { defaultItemName, type LibraryItem } from "../items";
import { itemToSave, type SaveKind } from "../../studio/saveToLibrary";
import type { StudioState } from "../../studio/model/types";

// "Save Current": a part of the Studio as it is now, under the typed name or a dated one.

export interface SaveChoice {
  readonly kind: SaveKind;
  readonly label: string;
  /** The word in the confirmation: "Saved kit “…”." */
  readonly word: string;
  /** The start of the default name: "Kit 15 Dec 2026". */
  readonly prefix: string;
}

export const SAVE_CHOICES: readonly SaveChoice[] = [
  { kind: "kit", label: "Save Kit", word: "kit", prefix: "Kit" },
  { kind: "voice", label: "Save Sound", word: "sound", prefix: "Sound" },
  { kind: "pattern", label: "Save Pattern", word: "pattern", prefix: "Pattern" },
  { kind: "snapshot", label: "Save Backup", word: "backup", prefix: "Backup" },
];

export function choiceOf(kind: SaveKind): SaveChoice {
  return SAVE_CHOICES.find((choice) => choice.kind === kind)!;
}

/** The name the item gets when none is typed. */
export function defaultSaveName(kind: SaveKind, now: Date): string {
  return defaultItemName(choiceOf(kind).prefix, now);
}

/** The item of `kind` made from the Studio state, named `typed` (trimmed) or by its date. */
export function currentItem(state: StudioState, kind: SaveKind, typed: string, now: Date): LibraryItem {
  const item = itemToSave(state, kind, now);
  return { ...item, name: typed.trim() || defaultSaveName(kind, now) };
}

export function savedMessage(kind: SaveKind, name: string): string {
  return `Saved ${choiceOf(kind).word} “${name}”.`;
}

export const SAVE_FAILED = "I couldn't save that to the Library. Try again, and if it keeps happening, restart the app.";
