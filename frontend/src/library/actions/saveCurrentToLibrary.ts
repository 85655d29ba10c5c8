import { notify } from "../../shell/actions/notify";
import { setStatus } from "../../shell/status";
import { studioEvents } from "../../studio/studioActions";
import { studioReady } from "../../studio/studioApp";
import type { SaveKind } from "../../studio/saveToLibrary";
import { saveLibraryItem, type LibraryItem } from "../items";
import { libraryIndex } from "../listing/libraryIndex";
import { currentItem, SAVE_FAILED, savedMessage } from "../page/saveCurrent";
import { runReported } from "./reporting";

/** Saves the Studio's kit, selected sound, current pattern or whole state as a new item. */
export async function saveCurrent(kind: SaveKind, typedName: string): Promise<LibraryItem | undefined> {
  const saved = await runReported(
    "Save Current",
    SAVE_FAILED,
    async () => {
      const app = await studioReady(studioEvents);
      const item = currentItem(app.store.getState(), kind, typedName, new Date());
      await saveLibraryItem(item);
      libraryIndex.put(item);
      return item;
    },
    "Couldn't Save",
  );
  if (saved) {
    const message = savedMessage(kind, saved.name);
    setStatus(message);
    notify("Saved", message, "green");
  }
  return saved;
}
