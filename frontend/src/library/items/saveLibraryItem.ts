import { put } from "../../storage";
import type { LibraryItem } from "./libraryItem";

/** Stores `item` in the library, replacing an item with the same id; rejects when it can't. */
export async function saveLibraryItem<Data>(item: LibraryItem<Data>): Promise<LibraryItem<Data>> {
  await put("library", item);
  return item;
}
