import { ARMED_TEXTS, type CaptureTexts } from "../../capture";
import { mmss } from "../../shell/format/clock";
import { PO33, START_KEYS } from "../shared";
import type { Notice } from "./checkFlow";
import type { CheckResult } from "./compareRestore";

// What "Check the Restore" says, in the app's voice: its two steps and each way a check ends.

export const CHECK_TEXTS = {
  title: "Check the Restore",
  steps: ["Back Up", "Compare"],
  intro: `Back up the ${PO33} again, the same way as before. I'll compare what comes back with what was sent. This check isn't saved.`,
  record: "Record Check",
  stop: "Stop",
  comparing: "Reading the check backup and comparing it…",
  again: "Check Again",
  close: "Close",
} as const;

export interface ResultText {
  title: string;
  body: string;
  color: "green" | "red" | "yellow";
}

/** The title and text of a finished check; `note` says more about a take that couldn't be read. */
export function checkResultText(result: CheckResult, note?: string): ResultText {
  switch (result.kind) {
    case "checked":
      return { title: "Restore Checked", body: `The ${PO33} holds exactly what was sent. Every part matches.`, color: "green" };
    case "differs":
      return {
        title: "The Restore Doesn't Match",
        body: `The check backup doesn't match what was sent from around ${mmss(result.seconds)}. That is about key ${result.key + 1} of the ${PO33}'s progress. Play the backup again, then check again.`,
        color: "red",
      };
    case "unreadable":
      return {
        title: "Couldn't Read the Check",
        body: `The check ran for the whole restore, but I couldn't read it as a backup, so the restore may not have arrived. ${note ? `${note} ` : ""}Play the backup again, then check again.`,
        color: "red",
      };
    case "short":
      return {
        title: `Stopped Around ${mmss(result.seconds)}`,
        body: `The check stopped before the whole backup came through, so I couldn't compare it. ${note ? `${note} ` : ""}Record the check again and let it run until the ${PO33} finishes sending.`,
        color: "yellow",
      };
  }
}

/** The check take's capture texts: the same wait as a backup, worded for the check. */
export const CHECK_CAPTURE_TEXTS: CaptureTexts = {
  ...ARMED_TEXTS,
  leadInTitle: "Stabilising Input",
  leadInBody: `Don't press anything on the ${PO33} yet.`,
  leadInUnit: "seconds until you start the backup",
  nothingHeardBody: (time) =>
    `Nothing came in from the ${PO33} in ${time}, so nothing was recorded. Check its output runs to the input you chose, then record the check again and ${START_KEYS} on the ${PO33}.`,
};

export const RECORD_FAILED: Notice = {
  title: "Couldn't Record",
  body: "The input didn't start. Check it's connected and the microphone is allowed, then press Record Check again.",
};

export const TAKE_UNFINISHED: Notice = {
  title: "Couldn't Record",
  body: "The recording couldn't be finished. Please record the check again.",
};
