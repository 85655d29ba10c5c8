import { AppStores } from "./appStores";
import { po32LibraryStore } from "./po32LibraryStore";

/** The app's stores known to the bin; the PO-33 pages add theirs when they load. */
export const appStores = new AppStores([po32LibraryStore]);
