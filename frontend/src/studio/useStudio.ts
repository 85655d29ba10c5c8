import { createContext, useContext, useSyncExternalStore } from "react";
import type { StudioApp } from "./studioApp";
import type { StudioSnapshotView } from "./state/studioStore";

export const StudioContext = createContext<StudioApp | null>(null);

/** The Studio app of the page that renders this component. */
export function useStudioApp(): StudioApp {
  const app = useContext(StudioContext);
  if (!app) throw new Error("useStudioApp outside the Studio page");
  return app;
}

/** The Studio's state, re-rendering on every change. */
export function useStudioState(): StudioSnapshotView {
  const { store } = useStudioApp();
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}
