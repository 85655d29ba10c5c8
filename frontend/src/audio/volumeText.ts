import { stepToDecibels } from "./masterVolume";

/** A volume step as its level: "0 dB" at full volume, "−37.5 dB" (with a true minus) at step 1. */
export function volumeText(step: number): string {
  const decibels = stepToDecibels(step);
  return decibels < 0 ? `\u2212${-decibels} dB` : "0 dB";
}
