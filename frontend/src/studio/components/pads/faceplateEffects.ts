import { chainFromPads } from "../../actions/faceplate";
import { copyPattern } from "../../actions/patterns";
import { toggleAccent, toggleStep } from "../../actions/steps";
import { selectSound, setPatternNumber } from "../../actions/view";
import { auditionPad } from "../../studioActions";
import type { StudioApp } from "../../studioApp";
import type { FaceplateEffect } from "./faceplate";
import { momentaryLaneMute, momentarySolo } from "./momentaryHolds";

/** Carries out what a faceplate press asked for on the Studio. */
export function runFaceplateEffect(app: StudioApp, effect: FaceplateEffect): void {
  const { store } = app;
  switch (effect.kind) {
    case "selectSound":
      store.dispatch(selectSound, effect.sound);
      return;
    case "audition":
      auditionPad(app, effect.sound, effect.accented);
      return;
    case "holdSolo":
      momentarySolo.hold(effect.sound);
      return;
    case "releaseSolo":
      momentarySolo.release(effect.sound);
      return;
    case "holdLaneMute":
      momentaryLaneMute.hold(effect.lane);
      return;
    case "releaseLaneMute":
      momentaryLaneMute.release(effect.lane);
      return;
    case "choosePattern":
      store.dispatch(setPatternNumber, effect.pattern);
      return;
    case "makeChain":
      store.dispatch(chainFromPads, effect.patterns);
      return;
    case "toggleStep":
      store.dispatch(toggleStep, { sound: store.getState().view.selected + 1, step: effect.step });
      return;
    case "toggleAccent":
      store.dispatch(toggleAccent, effect.step);
      return;
    case "copyPattern":
      store.dispatch(copyPattern, effect.to);
      return;
  }
}
