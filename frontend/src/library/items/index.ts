export { beforeDemoKitName, defaultItemName, microtonicKitName } from "./itemNames";
export { makeLibraryItem, newItemId, type LibraryItem, type LibraryItemType, type NewLibraryItem } from "./libraryItem";
export { saveLibraryItem } from "./saveLibraryItem";
