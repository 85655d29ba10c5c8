// The Recycle Bin's side of deleting and restoring the app's records.
//
// For the Library page:
//   deleteLibraryItem(item)   moves an item to the bin, shows "Moved “{name}” to the Recycle Bin."
//                             with Undo for 8 s; resolves with { entry, name } (entry.id,
//                             entry.undoToken); rejects with the item left in place.
//   undoDelete(deleted)       brings it back under the undo token, with the restore's toasts.
//   onLibraryItemsChanged(fn) called after every change the bin makes to the "library" store.
export type { AppStore, BinnedCopy, BinnedMember, LegacyItem } from "./appStore";
export { AppStores } from "./appStores";
export { binName, shownName } from "./binName";
export { deleteLibraryItem, undoDelete } from "./libraryItemBin";
export { onLibraryItemsChanged } from "./libraryItemsChanged";
export { moveToBin, putInBin, type BinnedRecord } from "./moveToBin";
export { po32LibraryStore, type StoredItem } from "./po32LibraryStore";
export { restoreFromBin, UNFINISHED_RESTORE, type Restored } from "./restoreFromBin";
export { restoreWithToasts } from "./restoreToasts";
export { settleWithoutWriting } from "./settleEntry";
export { appStores } from "./sharedStores";
