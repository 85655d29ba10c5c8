import { plural } from "../../../studio/actions/snapshot";
import { wholeSoundCount, type DecodedRecording } from "../../decode";
import { receivedCounts } from "../texts/resultTexts";

// What the finishing actions say when they are done.

export function backupSavedMessage(result: DecodedRecording): string {
  const patterns = plural(receivedCounts(result).patterns, "pattern");
  const whole = wholeSoundCount(result);
  if (whole === 16) return `Saved the backup to the Library: all 16 sounds, ${patterns}, tempo and swing.`;
  return `Saved the backup to the Library: ${whole} of 16 sounds, ${patterns}, tempo and swing. Where a sound's A or B didn't come through, it keeps the Studio's current settings.`;
}

export function kitSavedMessage(result: DecodedRecording): string {
  return `Saved a kit to the library (${plural(receivedCounts(result).sounds, "sound")} recovered).`;
}

export function recordingSavedMessage(takes: number, lastPath: string): string {
  return takes === 1 ? `Saved the recording to ${lastPath}` : `Saved ${takes} takes, the last to ${lastPath}`;
}
