import { useSyncExternalStore } from "react";
import type { CaptureController, CaptureSnapshot } from "../controller/captureController";
import type { InputStore, InputsSnapshot } from "../inputs/inputStore";

/** The controller's state, re-rendering on every change. */
export function useCaptureSnapshot<T>(controller: CaptureController<T>): CaptureSnapshot<T> {
  return useSyncExternalStore(controller.subscribe, controller.getSnapshot);
}

/** The input list's state, re-rendering on every change. */
export function useInputs(store: InputStore): InputsSnapshot {
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}
