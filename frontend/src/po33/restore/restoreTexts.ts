import { mmss } from "../../shell/format/clock";
import { PO33 } from "../shared";

// What the restore dialog says, in the app's voice.

export const RESTORE_TEXTS = {
  button: "Restore to PO-33",
  cantRestore: `This backup can't restore the ${PO33}: no recording of it plays back exactly.`,
  title: "Restore to PO-33",
  intro: `Restoring erases this ${PO33} first. You can back it up before you play.`,
  steps: [
    "Connect your device's output to the PO-33's line in with a 3.5 mm stereo cable. The built-in mic can't take a restore.",
    "Turn the output up high: if it's too quiet, the unit stops receiving.",
    "On the PO-33, press write + sound + record to enter receive mode.",
    "Then press Play Backup here and leave both alone until it finishes.",
  ],
  loudWarning: "A backup plays as a loud, harsh modem sound. Take headphones off before you play it.",
  play: "Play Backup",
  eraseTitle: "Erase This PO-33?",
  eraseBody: `When the ${PO33} starts receiving, it erases every sample and pattern on it. If the restore stops part way, what was on it is gone.`,
  erase: "Erase and Restore",
  backUpFirst: "Back Up First",
  cancel: "Cancel",
  loading: "Loading the backup's recording…",
  stop: "Stop",
  finished: "Finished. Check a few patterns and sounds on the PO-33 to make sure the backup arrived.",
  stopped: "Stopped before the end. The PO-33 may be partly restored: play the whole backup again.",
  loadFailed: "This backup's recording couldn't be loaded. Try again, or save the original WAV and play that.",
  playFailed: "The backup couldn't play through your output. Check the output is connected and not in use, then play it again.",
  playAgain: "Play Again",
  check: "Check the Restore",
  close: "Close",
} as const;

/** The progress line while the backup plays. */
export function playingText(position: number, seconds: number): string {
  return `Playing the backup: ${mmss(position)} of ${mmss(seconds)}. Leave the PO-33 alone until it finishes.`;
}

/** The note shown while the user backs the unit up before a restore. */
export function backUpFirstText(name: string): string {
  return `Back up this ${PO33} and save it. Then I'll bring you back to restore ${name}.`;
}
