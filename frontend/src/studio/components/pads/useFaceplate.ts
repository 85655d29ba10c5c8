import { useCallback, useEffect, useRef, useState } from "react";
import type { StudioApp } from "../../studioApp";
import { INITIAL_FACEPLATE, nextFaceplate, type Faceplate, type FaceplateEvent } from "./faceplate";
import { runFaceplateEffect } from "./faceplateEffects";

/**
 * The faceplate's state for one view, and `press` to feed it events. Presses can arrive faster
 * than React renders (two fingers, a key and a pad), so the current state is kept in a ref and
 * every press steps from the latest one. Holds end when the window loses focus or the view closes.
 */
export function useFaceplate(app: StudioApp): { faceplate: Faceplate; press: (event: FaceplateEvent) => void } {
  const current = useRef(INITIAL_FACEPLATE);
  const [faceplate, setFaceplate] = useState(INITIAL_FACEPLATE);

  const press = useCallback(
    (event: FaceplateEvent) => {
      const step = nextFaceplate(current.current, event);
      current.current = step.faceplate;
      setFaceplate(step.faceplate);
      for (const effect of step.effects) runFaceplateEffect(app, effect);
    },
    [app],
  );

  useEffect(() => {
    const releaseAll = () => press({ type: "releaseAll" });
    window.addEventListener("blur", releaseAll);
    return () => {
      window.removeEventListener("blur", releaseAll);
      releaseAll();
    };
  }, [press]);

  return { faceplate, press };
}
