import { saveLibraryItem } from "../library/items";
import { notify } from "../shell/actions/notify";
import { log } from "../shell/log";
import { offerUndo, runLabelled, setStatus } from "../shell/status";
import { errorText } from "../shell/actions/runAction";
import { chainMapped } from "./playback/studioPlayer";
import { previewSound } from "./preview/preview";
import { itemToSave, type SaveKind } from "./saveToLibrary";
import type { StudioEvents } from "./state/studioStore";
import type { StudioApp } from "./studioApp";

// The Studio's actions that reach beyond its state: the status line, toasts, audio, the Library.

/** The status line, the undo toasts and the player's chain mappings of the Studio. */
export const studioEvents: StudioEvents = {
  status: setStatus,
  chainMapping: chainMapped,
  offer: (offer, apply) =>
    offerUndo({
      message: offer.message,
      onUndo: () => {
        if (!apply()) setStatus("I can't undo that any more, because it has changed since.");
      },
    }),
};

const reporting = {
  status: setStatus,
  fail: (label: string, friendly: string, error: unknown) => {
    log.error(`[${label}] ${errorText(error)}`);
    setStatus(friendly);
  },
};

/** Plays the edited sound at the Studio morph and velocity. */
export function previewSelected(app: StudioApp): void {
  const state = app.store.getState();
  void previewSound(state, state.view.selected, false, reporting);
}

/** Plays pad `index`, at velocity 127 when `accented`. */
export function auditionPad(app: StudioApp, index: number, accented: boolean): void {
  void previewSound(app.store.getState(), index, accented, reporting);
}

export async function saveToLibrary(app: StudioApp, kind: SaveKind): Promise<void> {
  const item = itemToSave(app.store.getState(), kind, new Date());
  const saved = await runLabelled(`Save “${item.name}” to Library`, "I couldn't save that to the Library. Try again.", () => saveLibraryItem(item).then(() => true));
  if (saved) notify("Saved", `Saved “${item.name}” to the library.`, "green");
}
