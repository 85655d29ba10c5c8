import { ARMED_TEXTS, waitWords, type CaptureTexts } from "../../capture";
import { PO33, START_KEYS, type Po33Stage } from "../shared";

// Every text of the PO-33 Backups page that is not an error code's.

export const PAGE_TITLE = "PO-33 Backups";
export const PAGE_INTRO = "Back up every sample and pattern on your PO-33 K.O! as a recording. Then see what it holds, save its samples as WAV files or play it back to restore the unit.";

export const RECORD_TITLE = "Back Up a PO-33";
export const RECORD_STEPS = [
  "Connect the PO-33's output to a stereo line in (an audio interface, or your computer's line in) with a 3.5 mm stereo cable.",
  "Choose that input below and press Record.",
  `When it says Start the Backup Now, on the PO-33, ${START_KEYS}. Recording starts with the backup audio and stops by itself 5 s after it ends.`,
] as const;

export const CAPTURE_TEXTS: CaptureTexts = {
  ...ARMED_TEXTS,
  leadInTitle: "Stabilising Input",
  leadInBody: `Don't press anything on the ${PO33} yet.`,
  leadInUnit: "seconds until you start the backup",
  armedTitle: "Start the Backup Now",
  armedBody: `On the ${PO33}, ${START_KEYS}. Recording starts when the sound does.`,
  nothingHeardBody: (time: string) =>
    `Nothing came in from the ${PO33} in ${time}, so nothing was recorded. Check you pressed write + sound on the ${PO33} and its output runs to the input you chose with its volume up, then try again.`,
};

export const RECORD_FAILED = {
  title: "Couldn't Record",
  rate: (kHz: string) => `This input runs at ${kHz} kHz. PO-33 backups need 44.1 to 96 kHz. Set your interface to 48 kHz, then record.`,
  other: "The input didn't start. Check it's connected and the microphone is allowed, then press Record again.",
  unfinished: "The recording couldn't be finished. Please record the backup again.",
} as const;

export const nothingHeard = (seconds: number) => ({ title: CAPTURE_TEXTS.nothingHeardTitle, text: CAPTURE_TEXTS.nothingHeardBody(waitWords(seconds)) });

/** Titles of a take that didn't give a backup and of the takes card. */
export const TAKES = {
  oneMorePlay: {
    title: "One More Play Needed",
    text: `Part of this take didn't come through cleanly. Play the same backup on the ${PO33} once more and record it: I'll fill the gaps from the new take.`,
  },
  stillMissing: {
    title: "One Part Still Missing",
    text: "The takes so far cover most of the backup, but one part didn't come through in any of them. Play the same backup once more and record it.",
  },
  stillMissingAfter3: {
    title: "Still Missing After 3 Takes",
    text: "One part of the backup hasn't come through in three takes. Check the cable and the level, then play the same backup once more. I'll combine the newest takes.",
  },
  differentBackup: (n: number) => ({
    title: `Take ${n} Is a Different Backup`,
    text: `Take ${n} doesn't match the takes before it, so it's a backup of other contents. I've put the earlier takes away. Record the backup you want again, from its first take.`,
  }),
  notAligned: (n: number) => ({
    title: `Take ${n} Didn't Line Up`,
    text: `I couldn't line take ${n} up with the takes before it, so I left it out. Play the same backup again and record take ${n} once more.`,
  }),
  noSound: (n: number) => ({
    title: `No Backup Sound in Take ${n}`,
    text: `There's no backup sound in take ${n}. Check the cable and the level, then play the same backup again.`,
  }),
  setAside: (n: number) => `Take ${n} was set aside.`,
  recordTake: (n: number) => `Record Take ${n}`,
  waitingTitle: (n: number) => (n === 1 ? "Take 1 Is Waiting" : `${n} Takes Are Waiting`),
  waitingText: (n: number, when: string) =>
    n === 1
      ? `You recorded take 1 ${when}. It needs one more play of the same backup to finish.`
      : `You recorded ${n} takes, the last ${when}. They need one more play of the same backup to finish.`,
  completeAfterEarlier: (n: number) => `Take ${n} came through complete, so it holds the whole backup on its own.`,
  cantRestore: `The takes couldn't be joined into one recording that plays back exactly, so this backup can't restore the ${PO33}. You can still save it and export its sounds.`,
  unsafe: "Your waiting takes couldn't be kept safe on this computer. Finish the backup before you close the app.",
  startOver: "Start Over",
} as const;

export const OPEN_WAV = {
  button: "Open Backup WAV",
  accept: "audio/wav,audio/x-wav,.wav",
  compressed: (format: string) =>
    `This is a compressed ${format} recording, and a ${PO33} backup can only be read from a WAV. Open the original WAV recording, or record the backup here.`,
  readFailed: "Couldn't Read the Backup",
} as const;

export const PO32_HANDOFF = {
  title: "This is a PO-32 backup",
  body: "This recording is a PO-32 backup, not a PO-33 one. Open it in Transfer & Import to load its sounds and patterns.",
  action: "Open in Transfer & Import",
} as const;

export const RESULT = {
  title: "What the Backup Holds",
  summary: (patterns: number, sounds: number) => `${patterns} of 16 pattern slots and ${sounds} of 136 sound slots hold data.`,
  duration: (seconds: string, rate: number) => `${seconds} s at ${rate} Hz.`,
  readWell: (size: string) => `${size}, read without errors.`,
  gridNote: "This shows what the backup holds: which slots have data and how big each one is. What each numbered slot is on the unit is still being confirmed.",
  provisionalRate: "Written at 23438 Hz, the provisional sample rate.",
  provisionalNote: "Provisional: the sample format is still being confirmed, so the audio may not match the unit exactly. The raw bytes are always kept.",
  damagedTitle: "Backup May Be Damaged",
  damagedText: "It read, but the audio input skipped for a moment while recording.",
  wav: "WAV",
  rawBytes: "Raw Bytes",
  saveRecording: "Save Recording WAV",
  patterns: "Patterns",
  sounds: "Sounds",
  saved: (path: string) => `Saved ${path}`,
  saveWavFailed: "The recording couldn't be saved as a WAV. Try again, or choose another folder.",
  exportFailed: "Couldn't Export",
  newBackup: "Back Up Another",
} as const;

export const PROGRESS = {
  reading: "Reading the recording…",
  stages: {
    reading: "Reading the recording…",
    finding: "Finding the backup signal…",
    demodulating: "Reading the backup signal…",
    locking: "Finding where the backup starts…",
    parsing: "Checking the backup's data…",
    merging: "Joining the takes…",
  } satisfies Record<Po33Stage, string>,
  readingTake: (n: number, of: number) => `Reading take ${n} of ${of}…`,
  checkingJoined: "Checking the joined recording…",
  readingFile: (name: string) => `Reading ${name}…`,
} as const;

export const LEAVE = {
  recording: { title: "Stop Recording?", body: "A backup is recording. Leaving now stops it and throws the take away.", confirm: "Stop and Leave", cancel: "Keep Recording" },
  unsaved: { title: "Discard This Take?", body: "It hasn't been saved. Keep it to save it to the library, or discard it.", confirm: "Discard", cancel: "Keep" },
} as const;
