import { demoLabel } from "../../model/factory";
import { laneOf, type StudioState } from "../../model/types";
import { hasSteps } from "../chain/patternSummary";
import { patternTag, shownName } from "../soundNames";
import { padRole, type Faceplate } from "./faceplate";

// How each of the 16 pads looks for what it does now: lit, dimly lit or dark, with a caption
// and the name a screen reader announces.

export type PadLight = "off" | "dim" | "on";

export interface PadFace {
  readonly light: PadLight;
  readonly caption: string;
  readonly label: string;
}

const PADS = Array.from({ length: 16 }, (_, i) => i);

export function padFaces(faceplate: Faceplate, state: StudioState): PadFace[] {
  const { doc, view } = state;
  const pattern = doc.patterns[view.patternNumber - 1];
  const role = padRole(faceplate);
  switch (role) {
    case "sound":
      return PADS.map((i) => {
        const name = shownName(doc.voiceNames, i);
        return { light: i === view.selected ? "on" : "off", caption: name, label: `Pad ${i + 1}: ${name}` };
      });
    case "step": {
      const sound = view.selected + 1;
      const lane = pattern.lanes[laneOf(sound)];
      const name = shownName(doc.voiceNames, view.selected);
      return PADS.map((i) => {
        const cell = lane[i];
        const playing = cell.instrument === sound;
        const waiting = !playing && (cell.stack?.includes(sound) ?? false);
        return {
          light: playing ? "on" : waiting ? "dim" : "off",
          caption: playing && cell.fill > 1 ? `×${cell.fill}` : "",
          label: `${name}, step ${i + 1}`,
        };
      });
    }
    case "accent":
      return PADS.map((i) => ({ light: pattern.accents[i] ? "on" : "off", caption: "", label: `Accent, step ${i + 1}` }));
    case "pattern":
    case "chain":
    case "copy":
      return PADS.map((i) => {
        const number = i + 1;
        const lit = role === "chain" ? faceplate.chainTaps.includes(number) : number === view.patternNumber;
        const caption = demoLabel(i, doc.patterns[i]) ?? patternTag(number);
        const label = role === "copy" ? `Copy Pattern ${view.patternNumber} to Pattern ${number}` : `Pattern ${number}`;
        return { light: lit ? "on" : hasSteps(doc.patterns[i]) ? "dim" : "off", caption, label };
      });
  }
}
