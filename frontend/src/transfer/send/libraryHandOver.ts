import { TYPE_LABELS } from "../../library/page/itemSummary";
import type { LibraryItem, LibraryItemType } from "../../library/items";
import { get } from "../../storage";
import type { SendableItem } from "./renderRequest";

// The Library page hands an item to the Transfer page by id; the page then offers to send it
// ("From the Library: …") until the user picks something else, or says it was deleted.

export type HandOver =
  | { readonly kind: "none" }
  | { readonly kind: "item"; readonly item: SendableItem; readonly label: string }
  | { readonly kind: "deleted"; readonly id: string; readonly name: string };

type Listener = () => void;

const NONE: HandOver = { kind: "none" };

class HandOverStore {
  private value: HandOver = NONE;
  private readonly listeners = new Set<Listener>();

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): HandOver => this.value;

  set(next: HandOver): void {
    this.value = next;
    for (const listener of this.listeners) listener();
  }
}

export const libraryHandOver = new HandOverStore();

/** The library item `id` as stored, or null when it is gone. */
export async function storedLibraryItem(id: string): Promise<LibraryItem | null> {
  return (await get<LibraryItem>("library", id)) ?? null;
}

/** "From the Library: {name} ({kind})" */
export function handOverTitle(handOver: Extract<HandOver, { kind: "item" }>): string {
  return `From the Library: ${handOver.item.name} (${handOver.label})`;
}

/** "“{name}” was deleted, so it can’t be sent. …" */
export function deletedText(name: string): string {
  return `“${name}” was deleted, so it can’t be sent. Restore it from the Recycle Bin to send it again.`;
}

/**
 * Hands library item `id` to the Transfer page (the Library page then opens "/transfer").
 * `name` is what to call it should it be gone already.
 */
export async function sendLibraryItem(id: string, name = "The item"): Promise<void> {
  const item = await storedLibraryItem(id);
  if (!item) {
    libraryHandOver.set({ kind: "deleted", id, name });
    return;
  }
  libraryHandOver.set({ kind: "item", item, label: TYPE_LABELS[item.type as LibraryItemType] ?? item.type });
}

/** The item was deleted meanwhile: the page says so instead of offering it. */
export function handOverGone(id: string, name: string): void {
  libraryHandOver.set({ kind: "deleted", id, name });
}

/** "Send Something Else": back to the Studio's kit, sound and pattern. */
export function clearHandOver(): void {
  libraryHandOver.set(NONE);
}
