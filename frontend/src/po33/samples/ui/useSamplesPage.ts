import { useEffect, useState, useSyncExternalStore } from "react";
import { SamplesModel, type SamplesSnapshot } from "../page/samplesModel";

/** The page's model for as long as the page is shown, and its current state. */
export function useSamplesPage(): { model: SamplesModel; snapshot: SamplesSnapshot } {
  const [model] = useState(() => new SamplesModel());
  useEffect(() => model.start(), [model]);
  return { model, snapshot: useSyncExternalStore(model.subscribe, model.getSnapshot) };
}
