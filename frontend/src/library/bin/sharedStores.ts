import { po33KitStore } from "../../po33/samples/kit/kitBinStore";
import { po33BackupStore } from "../../po33/saved/po33BackupStore";
import { AppStores } from "./appStores";
import { po32LibraryStore } from "./po32LibraryStore";

/**
 * The app's stores known to the bin. Each is known from the start, so the bin page and the
 * start-up recovery can restore its items before its own page was ever opened.
 */
export const appStores = new AppStores([po32LibraryStore, po33BackupStore, po33KitStore]);
