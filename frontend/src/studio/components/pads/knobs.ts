import type { StudioAction } from "../../actions/action";
import { currentTempo, setSwing, setTempo } from "../../actions/patterns";
import { editedEnd, movePitch, selectedSound } from "../../actions/sound";
import { setMorph } from "../../actions/view";
import { paramDefinition } from "../../model/params";
import { MAX_SWING, MAX_TEMPO, MIN_TEMPO, type StudioState } from "../../model/types";
import type { KnobRole } from "./faceplate";
import type { KnobRange } from "./knobMath";

// What each knob role turns: its range, where its value comes from, how it reads and the
// action a turn dispatches.

export interface KnobControl extends KnobRange {
  readonly caption: string;
  readonly action: StudioAction<number>;
  value(state: StudioState): number;
  text(state: StudioState): string;
}

const endName = (state: StudioState) => (editedEnd(state) === "left" ? "A" : "B");
const editedParams = (state: StudioState) => selectedSound(state)[editedEnd(state)];

export const KNOB_CONTROLS: Readonly<Record<KnobRole, KnobControl>> = {
  pitch: {
    caption: "Pitch",
    min: 0,
    max: 1,
    step: 0.005,
    action: movePitch,
    value: (state) => editedParams(state).oscFreq,
    text: (state) => `${paramDefinition("oscFreq").display(editedParams(state).oscFreq, editedParams(state))} · end ${endName(state)}`,
  },
  morph: {
    caption: "Morph",
    min: 0,
    max: 1,
    step: 0.01,
    action: setMorph,
    value: (state) => state.view.morph,
    text: (state) => `${Math.round(state.view.morph * 100)}% · editing ${endName(state)}`,
  },
  swing: {
    caption: "Swing",
    min: 0,
    max: MAX_SWING,
    step: 1,
    action: setSwing,
    value: (state) => state.doc.swing,
    text: (state) => `${state.doc.swing} of ${MAX_SWING}`,
  },
  tempo: {
    caption: "Tempo",
    min: MIN_TEMPO,
    max: MAX_TEMPO,
    step: 1,
    action: setTempo,
    value: currentTempo,
    text: (state) => `${currentTempo(state)} BPM`,
  },
};
