import { setStatus } from "../../shell/status";
import { loadPattern, type PatternLoad } from "../../studio/actions/patterns";
import { loadSnapshot } from "../../studio/actions/snapshot";
import { loadKit, loadSound } from "../../studio/actions/sound";
import { studioEvents } from "../../studio/studioActions";
import { studioReady, type StudioApp } from "../../studio/studioApp";
import type { LibraryItem } from "../items";
import { storedItem } from "./itemActions";
import { runReported } from "./reporting";

// "Load in Studio": each type goes where it belongs, as one undo step in the Studio.

type ItemData = Record<string, unknown>;

function load(app: StudioApp, item: LibraryItem<ItemData>): void {
  const { store } = app;
  const data = item.data ?? {};
  const { view } = store.getState();
  switch (item.type) {
    case "kit":
      store.dispatch(loadKit, { instruments: data.instruments, names: data.names });
      setStatus(`Loaded the kit “${item.name}”.`);
      return;
    case "voice":
      store.dispatch(loadSound, { left: data.left, right: data.right, name: item.name, morph: typeof data.morph === "number" ? data.morph : undefined });
      setStatus(`Loaded “${item.name}” into sound ${view.selected + 1}.`);
      return;
    case "pattern":
      store.dispatch(loadPattern, data as PatternLoad);
      setStatus(`Loaded “${item.name}” into pattern ${view.patternNumber}.`);
      return;
    case "snapshot":
      // The Studio says what the backup held.
      store.dispatch(loadSnapshot, data);
      return;
  }
}

/** Loads item `id` into the Studio; resolves with whether it did, so the page can open the Studio. */
export async function loadInStudio(id: string): Promise<boolean> {
  const loaded = await runReported("Load in Studio", "I couldn't load that into the Studio. Try again.", async () => {
    const [item, app] = await Promise.all([storedItem(id), studioReady(studioEvents)]);
    load(app, item as LibraryItem<ItemData>);
    return true;
  });
  return loaded === true;
}
