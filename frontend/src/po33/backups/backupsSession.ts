import { createCaptureController, InputLostError, InputRefusedError, InputStore, po33CaptureProfile, type CaptureController, type CaptureOutcome } from "../../capture";
import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import { decodeBackupWav, decodeTake, discardTakes, po33ErrorText } from "../shared";
import { BackupsFlow } from "./backupsFlow";
import { appPendingFiles } from "./pendingFiles";
import { PendingTakes } from "./pendingTakes";
import { isPo32Backup } from "./po32Handoff";
import { CAPTURE_TEXTS, nothingHeard, RECORD_FAILED } from "./texts";

// The PO-33 Backups page lives as long as the app: its takes and result are still there when the
// user comes back to the page.

export const PO33_CAPTURE = po33CaptureProfile(CAPTURE_TEXTS);

export interface BackupsSession {
  readonly flow: BackupsFlow;
  readonly capture: CaptureController;
  readonly inputs: InputStore;
}

async function recordFailed(session: BackupsSession, error: unknown): Promise<void> {
  log.error(`[Record] ${errorText(error)}`);
  const { flow, inputs } = session;
  if (error instanceof InputRefusedError) {
    const text = error.refusal === "mono" ? po33ErrorText("mono", "take").text : RECORD_FAILED.rate(String((error.rate ?? 0) / 1000));
    return flow.showFailure(RECORD_FAILED.title, text);
  }
  if (error instanceof InputLostError) return flow.showFailure(RECORD_FAILED.title, RECORD_FAILED.unfinished);
  const explained = await inputs.explainStartError(error);
  if (explained) flow.showFailure(explained.title, explained.body);
  else flow.showFailure(RECORD_FAILED.title, RECORD_FAILED.other);
}

async function takeEnded(session: BackupsSession, outcome: CaptureOutcome): Promise<void> {
  if (outcome.kind === "take") return session.flow.receiveTake(outcome.take);
  if (outcome.kind === "nothing-heard") {
    const { title, text } = nothingHeard(outcome.waitedS);
    return session.flow.showFailure(title, text);
  }
  return recordFailed(session, outcome.error);
}

function createSession(): BackupsSession {
  const flow = new BackupsFlow({
    backEnd: { decodeTake, decodeBackupWav, discardTakes, isPo32Backup },
    pending: new PendingTakes(appPendingFiles()),
    logError: (line) => log.error(line),
  });
  const session: BackupsSession = { flow, capture: createCaptureController(PO33_CAPTURE), inputs: new InputStore() };
  session.capture.onOutcome((outcome) => void takeEnded(session, outcome));
  void flow.restorePending();
  return session;
}

let session: BackupsSession | null = null;

export function backupsSession(): BackupsSession {
  session ??= createSession();
  return session;
}
