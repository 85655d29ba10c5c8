import { createKeptCaptureController, InputStore, PO32_CAPTURE, waitWords, type CaptureController, type CaptureOutcome, type KeptTake } from "../../capture";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import { abortAudioIn } from "../../shell/platform/audioIn";
import { decodeTakes, decodeTransfer } from "../decode";
import { ReceiveFlow } from "./receiveFlow";
import { releaseDroppedTakes } from "./takes/heldTakes";
import { recordedTakeName, type ReceivedTake } from "./takes/receivedTake";

// The receive side of the Transfer page lives as long as the app: its takes and result are still
// there when the user comes back to the page.

export interface ReceiveSession {
  readonly flow: ReceiveFlow;
  readonly capture: CaptureController<KeptTake>;
  readonly inputs: InputStore;
}

export const RECORD_FAILED_TITLE = "Couldn't Record";

/** A recorded take, left in the shell when it recorded it (only its left channel is read). */
function receivedFromCapture(take: KeptTake): ReceivedTake {
  const now = new Date();
  const info = { sampleRate: take.sampleRate, sequence: take.sequence, source: "mic" as const, name: recordedTakeName(now), recordedAt: now.getTime(), peak: take.peak };
  return take.kept ? { ...info, kept: take.kept } : { ...info, samples: take.channels?.[0] ?? new Float32Array(0) };
}

async function takeEnded(session: ReceiveSession, outcome: CaptureOutcome<KeptTake>): Promise<void> {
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
  const session: ReceiveSession = { flow, capture: createKeptCaptureController(PO32_CAPTURE), inputs: new InputStore() };
  session.capture.onOutcome((outcome) => void takeEnded(session, outcome));
  releaseDroppedTakes(flow.subscribe, flow.getSnapshot, (takeId) => void abortAudioIn(takeId).catch(() => undefined));
  return session;
}

let session: ReceiveSession | null = null;

export function receiveSession(): ReceiveSession {
  session ??= createSession();
  return session;
}
