import { PO33, START_KEYS } from "./device";

// What the user reads for each error code of the PO-33 commands. A recorded take and an opened
// file read differently where the advice differs (record here, or open another WAV).

export type ErrorContext = "take" | "file";

export interface ErrorText {
  readonly title?: string;
  readonly text: string;
}

const TAKE_TEXTS: Record<string, string> = {
  mono: "PO-33 backups need a stereo line in. This input is mono. Connect a stereo cable to a line in or an audio interface.",
  "same-channels": `Both channels of this recording are the same, so it came through a mono input or cable. A ${PO33} backup needs both channels. Connect a stereo cable to a line in or an audio interface and record again.`,
  "one-channel-silent": "One channel of this recording is silent. Check the cable is stereo and fully pushed in at both ends, then record again.",
  "no-signal": `There's no backup signal in this recording. Check the cable and the input, raise the level and record again. On the ${PO33}, ${START_KEYS}.`,
  "not-found": "This recording doesn't hold a complete backup. The level may have been too low or too high. A short gap in the recording causes this too. Press Save Recording WAV to keep it, then record the backup again.",
  "sample-rate": `${PO33} backups need 44.1 kHz or higher, up to 96 kHz. Set your interface to 48 kHz and record again.`,
  "too-long": "This recording is longer than 6 minutes. A full backup takes under 5, so trim it or record again.",
  "too-large": "This recording is too big to decode on your phone or computer. Stop recording once the sound ends, and record at 48 kHz, which halves the size of a 96 kHz take.",
  "not-wav": "This file isn't a WAV. PO-33 Backups opens WAV recordings only. Record the backup here, or convert the file to WAV.",
  "wav-format": `This WAV can't be read as a ${PO33} backup. It needs two channels of 16, 24 or 32-bit audio.`,
  "body-invalid": "The saved backup data didn't pass its checks. The original recording is still in the library.",
  "no-memory": "There was not enough memory to decode this recording. Close other apps and try again.",
  "not-populated": "That slot holds no data in this backup.",
  "sound-header": "This sample's provisional header doesn't fit its data, so it can't be exported as audio. Save its raw bytes instead.",
  "take-format": "This take was recorded at a different sample rate from the earlier takes, so they can't be combined. Set the input back to the rate you used before and record it again.",
  upload: "The recording couldn't be read. Try again. Your recording isn't changed.",
  internal: "That didn't work on this device, and nothing was changed. Try again.",
};

export const CANT_READ_FILE = "Can't Read This File";
export const COULDNT_DECODE = "Couldn't Decode";

const FILE_UNREADABLE = new Set(["mono", "not-wav", "wav-format", "sample-rate", "too-long", "too-large"]);
const DECODE_FAILURES = new Set(["internal", "upload", "no-memory"]);

const FILE_TEXTS: Record<string, string> = {
  mono: `This recording has one channel, and a ${PO33} backup needs both. Record the backup here instead, with a stereo cable from the ${PO33} to a line in or audio interface.`,
  "not-found": `This WAV doesn't hold a complete backup. The recording may have started after the ${PO33} began sending or stopped before it finished, or the level was too low or too high. A short gap in the recording causes this too. Record the backup here, or open another WAV.`,
  internal: "This recording couldn't be decoded on your phone or computer. Try again. Your recording isn't changed. If it fails again, record the backup here instead, or send us feedback from Settings.",
};

/** The title (files only) and text shown for error `code` of a recorded take or an opened file. */
export function po33ErrorText(code: string, context: ErrorContext): ErrorText {
  const known = Object.prototype.hasOwnProperty.call(TAKE_TEXTS, code) ? code : "internal";
  if (context === "take") return { text: TAKE_TEXTS[known] };
  const text = FILE_TEXTS[known] ?? TAKE_TEXTS[known];
  if (FILE_UNREADABLE.has(known)) return { title: CANT_READ_FILE, text };
  if (DECODE_FAILURES.has(known)) return { title: COULDNT_DECODE, text };
  return { text };
}
