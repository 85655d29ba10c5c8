import { useEffect, useState, useSyncExternalStore } from "react";
import { po33PagesOn, readFeatureFlags } from "../../shell/flags";
import { WINDOW_EVENTS } from "../../shell/prefs/keys";
import { appStores } from "../bin";
import { libraryClient } from "../client";
import { BinPageModel, type BinSnapshot } from "./binPageModel";

/** The page's model for as long as the page is shown, and its current state. */
export function useBinPage(): { model: BinPageModel; snapshot: BinSnapshot } {
  const [model] = useState(() => new BinPageModel(libraryClient, { stores: appStores, po33PagesOn: () => po33PagesOn(readFeatureFlags()), now: Date.now }));
  useEffect(() => {
    const stop = model.start();
    const refresh = () => model.refreshRows();
    window.addEventListener(WINDOW_EVENTS.featureFlagsChanged, refresh);
    return () => {
      stop();
      window.removeEventListener(WINDOW_EVENTS.featureFlagsChanged, refresh);
    };
  }, [model]);
  return { model, snapshot: useSyncExternalStore(model.subscribe, model.getSnapshot) };
}
