import type { StudioState } from "../../model/types";
import { patternTag, shownName } from "../soundNames";
import { padRole, type Faceplate } from "./faceplate";

// The faceplate's little display: what the pads are doing and what a tap will do.

export interface DisplayLines {
  readonly title: string;
  readonly hint: string;
}

export function displayLines(faceplate: Faceplate, state: StudioState): DisplayLines {
  const { view, doc } = state;
  const sound = `${String(view.selected + 1).padStart(2, "0")} ${shownName(doc.voiceNames, view.selected)}`;
  const pattern = patternTag(view.patternNumber);
  switch (padRole(faceplate)) {
    case "sound":
      return { title: `SOUND ${sound}`, hint: "Tap a pad to choose and hear its sound. Hold sound and keep a pad down to solo it." };
    case "pattern":
      return { title: pattern, hint: "Tap a pad to switch patterns. Hold pattern and tap several pads to chain them." };
    case "chain":
      return { title: `CHAIN ${faceplate.chainTaps.join(" ")}`, hint: "Tap the patterns in the order they play, then let go of pattern." };
    case "copy":
      return { title: `COPY ${pattern}`, hint: `Tap a pad to copy Pattern ${view.patternNumber} there.` };
    case "step":
      return { title: `WRITE ${sound}`, hint: "Write: the pads become the 16 steps" };
    case "accent":
      return { title: `WRITE ACC ${pattern}`, hint: "Write: the pads become the 16 steps. With acc on, they set the accents." };
  }
}
