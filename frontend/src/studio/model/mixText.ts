// The osc/noise mix is shown as both shares and can be typed as either or both.
import { NUMBER_PATTERN } from "./paramEntry";

const SHARE = `(${NUMBER_PATTERN})\\s*%?`;
const LONE_SHARE = new RegExp(`^${SHARE}$`);
const WORD_SHARES = new RegExp(`^(osc|noise)\\s*${SHARE}\\s*(?:[·•,/|-]\\s*)?(?:(osc|noise)\\s*${SHARE})?$`, "i");

/** "Osc {100 − p}% · Noise {p}%" for the noise share p (rounded to whole percent). */
export function formatMix(noiseShare: number): string {
  const noise = Math.round(noiseShare);
  return `Osc ${100 - noise}% · Noise ${noise}%`;
}

/**
 * The noise share (percent, not limited) a typed mix asks for, or null when unreadable. A lone
 * number is the noise share; "osc N" alone means 100 − N and "noise M" alone means M. With both,
 * the user has edited one of the two numbers of the shown text: a noise share that differs from
 * `currentNoise` is the edit, otherwise the osc share is.
 */
export function readNoiseShare(text: string, currentNoise: number): number | null {
  const trimmed = text.trim().replace(/\u2212/g, "-");
  const lone = LONE_SHARE.exec(trimmed);
  if (lone) return Number(lone[1]);
  const words = WORD_SHARES.exec(trimmed);
  if (!words) return null;
  const shares = new Map<string, number>([[words[1].toLowerCase(), Number(words[2])]]);
  if (words[3] !== undefined) {
    const second = words[3].toLowerCase();
    if (shares.has(second)) return null;
    shares.set(second, Number(words[4]));
  }
  const osc = shares.get("osc");
  const noise = shares.get("noise");
  if (noise !== undefined && (osc === undefined || noise !== currentNoise)) return noise;
  return 100 - (osc as number);
}
