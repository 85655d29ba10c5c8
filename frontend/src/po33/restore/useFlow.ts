import { useSyncExternalStore } from "react";
import type { FlowStore } from "./flowStore";

/** A flow store's state, re-rendering on every change. */
export function useFlow<S, A>(store: FlowStore<S, A>): S {
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}
