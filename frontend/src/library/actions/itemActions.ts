import { get } from "../../storage";
import { setStatus } from "../../shell/status";
import { UserFacingError } from "../../shell/actions/userFacingError";
import { deleteLibraryItem } from "../bin";
import { newItemId, saveLibraryItem, type LibraryItem } from "../items";
import { libraryIndex } from "../listing/libraryIndex";
import { duplicateOf, renamed, retagged, cleanTags, withFavourite } from "../page/itemChanges";
import { runReported } from "./reporting";

// The Library's changes to one item: each reads the item as stored, works out its next state,
// writes it and shows it in the list.

const GONE = "That item isn't in the Library any more.";

/** The stored item `id`; an item gone meanwhile leaves the list and fails with GONE. */
export async function storedItem(id: string): Promise<LibraryItem> {
  const item = await get<LibraryItem>("library", id);
  if (!item) {
    libraryIndex.drop(id);
    throw new UserFacingError(GONE);
  }
  return item;
}

async function change(id: string, next: (item: LibraryItem, now: number) => LibraryItem): Promise<{ before: LibraryItem; after: LibraryItem }> {
  const before = await storedItem(id);
  const after = next(before, Date.now());
  if (after !== before) {
    await saveLibraryItem(after);
    libraryIndex.put(after);
  }
  return { before, after };
}

const CHANGE_FAILED = "I couldn't change that item. Try again.";

export async function renameItem(id: string, typed: string): Promise<void> {
  const done = await runReported("Rename library item", CHANGE_FAILED, () => change(id, (item, now) => renamed(item, typed, now)));
  if (done && done.after !== done.before) setStatus(`Renamed “${done.before.name}” to “${done.after.name}”.`);
}

export async function editTags(id: string, typed: readonly string[]): Promise<void> {
  const done = await runReported("Edit tags", CHANGE_FAILED, () => change(id, (item, now) => retagged(item, cleanTags(typed), now)));
  if (done && done.after !== done.before) {
    const tags = done.after.tags;
    setStatus(tags.length === 0 ? `“${done.after.name}” has no tags now.` : `Tagged “${done.after.name}”: ${tags.join(", ")}.`);
  }
}

export async function setFavourite(id: string, favorite: boolean): Promise<void> {
  const done = await runReported("Favourite", CHANGE_FAILED, () => change(id, (item, now) => withFavourite(item, favorite, now)));
  if (done) setStatus(favorite ? `Added “${done.after.name}” to your favourites.` : `Took “${done.after.name}” out of your favourites.`);
}

export async function duplicateItem(id: string): Promise<LibraryItem | undefined> {
  const copy = await runReported("Duplicate library item", "I couldn't duplicate that item. Try again.", async () => {
    const copy = duplicateOf(await storedItem(id), newItemId(), Date.now());
    await saveLibraryItem(copy);
    libraryIndex.put(copy);
    return copy;
  });
  if (copy) setStatus(`Made “${copy.name}”.`);
  return copy;
}

/** Moves item `id` to the Recycle Bin (the bin offers Undo); a failure leaves it in the Library. */
export async function deleteItem(id: string): Promise<void> {
  const deleted = await runReported("Delete library item", "I couldn't move that item to the Recycle Bin, so it's still in your Library. Try again.", async () => {
    const binned = await deleteLibraryItem(await storedItem(id));
    libraryIndex.drop(id);
    return binned;
  });
  if (deleted) setStatus(`Moved “${deleted.name}” to the Recycle Bin.`);
}
