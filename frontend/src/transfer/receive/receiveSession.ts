import { createCaptureController, InputStore, PO32_CAPTURE, waitWords, type CaptureController, type CaptureOutcome, type CaptureTake } from "../../capture";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import { decodeTakes, decodeTransfer } from "../decode";
import { ReceiveFlow } from "./receiveFlow";
import { peakOf, recordedTakeName, type ReceivedTake } from "./takes/receivedTake";

// The receive side of the Transfer page lives as long as the app: its takes and result are still
// there when the user comes back to the page.

export interface ReceiveSession {
  readonly flow: ReceiveFlow;
  readonly capture: CaptureController;
  readonly inputs: InputStore;
}

export const RECORD_FAILED_TITLE = "Couldn't Record";

function receivedFromCapture(take: CaptureTake): ReceivedTake {
  const now = new Date();
  return {
    samples: take.left,
    sampleRate: take.sampleRate,
    sequence: take.sequence,
    source: "mic",
    name: recordedTakeName(now),
    recordedAt: now.getTime(),
    peak: peakOf(take.left),
  };
}

async function takeEnded(session: ReceiveSession, outcome: CaptureOutcome): Promise<void> {
  const { flow, inputs } = session;
  if (outcome.kind === "take") {
    await flow.receiveTake(receivedFromCapture(outcome.take), outcome.take.endedBy === "silence");
    return;
  }
  if (outcome.kind === "nothing-heard") {
    const texts = PO32_CAPTURE.texts;
    flow.showFailure(texts.nothingHeardTitle, texts.nothingHeardBody(waitWords(outcome.waitedS)));
    return;
  }
  log.error(`[Record] ${errorText(outcome.error)}`);
  const explained = await inputs.explainStartError(outcome.error);
  if (explained) flow.showFailure(explained.title, explained.body);
  else flow.showFailure(RECORD_FAILED_TITLE, FRIENDLY_MESSAGES.microphone);
}

function createSession(): ReceiveSession {
  const flow = new ReceiveFlow({ decodeTransfer, decodeTakes, logError: (line) => log.error(line) });
  const session: ReceiveSession = { flow, capture: createCaptureController(PO32_CAPTURE), inputs: new InputStore() };
  session.capture.onOutcome((outcome) => void takeEnded(session, outcome));
  return session;
}

let session: ReceiveSession | null = null;

export function receiveSession(): ReceiveSession {
  session ??= createSession();
  return session;
}
