import { FRIENDLY_MESSAGES } from "../../../shell/actions/friendlyMessages";

// The receive panel's own words outside the takes card and the result.

/** The device's display name, with a non-breaking hyphen so it never breaks across lines. */
export const DEVICE = "PO\u201132";

export const RECEIVE_INTRO =
  "Everything comes back from the device as audio: record its backup live (on the PO-32, press write + sound), or open a WAV of one. Either way it reads into a device backup (all 16 sounds, 16 patterns and timing) that you can load in the Studio or save to the library.";

const COULDNT_READ = "Couldn't Read the Backup";

/** The title and texts of a reading that failed, by where the take came from. */
export function readFailure(source: "mic" | "file"): { title: string; noData: string; error: string } {
  if (source === "file") {
    return { title: COULDNT_READ, noData: `Nothing in this WAV read as a ${DEVICE} backup. Check it's a recording of one.`, error: FRIENDLY_MESSAGES.transferFile };
  }
  return {
    title: COULDNT_READ,
    noData: `Nothing in the recording read as a ${DEVICE} backup. Check the ${DEVICE} is close to the microphone, or its output runs to the input you chose, and try again.`,
    error: FRIENDLY_MESSAGES.recording,
  };
}

/** The processing state's title and text. */
export function processingTexts(source: "mic" | "file", silenceStopped: boolean): { title: string; body: string } {
  const body = source === "file" ? "Reading the WAV you opened." : `${silenceStopped ? "Stopped after 5 seconds of silence. " : ""}Reading the ${DEVICE} recording.`;
  return { title: "Reading Your Backup", body };
}

/** "Start Over" asks before it deletes takes that were not saved. */
export function startOverQuestion(takes: number): { title: string; body: string } {
  if (takes === 1) return { title: "Discard This Take?", body: "It hasn't been saved. Keep it to save or load it." };
  const which = takes === 2 ? "Both takes" : `All ${takes} takes`;
  return { title: `Discard ${takes} Takes?`, body: `${which} will be deleted from the app. Keep them to save or load what came through.` };
}

/** Leaving the page with a take or a result that was not kept. */
export const LEAVE_QUESTION = {
  title: "Leave Without Saving?",
  body: "The backup you received hasn't been saved or loaded. If you leave, it's gone.",
  discard: "Discard",
  keep: "Keep",
} as const;

export const LOAD_PARTIAL_QUESTION = {
  title: "Load Part of the Backup?",
  body: "Only part of the backup came through. Loading it replaces the Studio's patterns, chain, tempo and swing; the sounds that didn't come through keep their current settings. You can undo it in the Studio.",
  confirm: "Load What Came Through",
  cancel: "Cancel",
} as const;

export const PO33_HANDOFF = {
  title: "This Is a PO-33 Backup",
  body: "This recording is a PO-33 backup, not a PO-32 one. Open it in PO-33 Backups to keep it and see what it holds.",
  action: "Open in PO-33 Backups",
} as const;

export const REDECODE_FAILED = "Loading the capture failed on re-decode; try recording again.";
