import { saveLibraryItem } from "../../../library/items";
import { libraryIndex } from "../../../library/listing/libraryIndex";
import { SAVE_FAILED } from "../../../library/page/saveCurrent";
import { encodeMonoWav } from "../../../audio/wav/monoWav";
import { FRIENDLY_MESSAGES } from "../../../shell/actions/friendlyMessages";
import { notify } from "../../../shell/actions/notify";
import { runAction } from "../../../shell/actions/runAction";
import { UserFacingError } from "../../../shell/actions/userFacingError";
import { saveFile } from "../../../shell/files/saveFile";
import { log } from "../../../shell/log";
import { setStatus } from "../../../shell/status";
import { studioEvents } from "../../../studio/studioActions";
import { studioReady } from "../../../studio/studioApp";
import { decodeTransfer, holdsData, takeSamples, type DecodedRecording } from "../../decode";
import type { ReceiveFlow } from "../receiveFlow";
import { recordingFileName, type ReceivedTake } from "../takes/receivedTake";
import { REDECODE_FAILED } from "../texts/receiveTexts";
import { backupSavedMessage, kitSavedMessage, recordingSavedMessage } from "./finishTexts";
import { backupItem, kitItem } from "./resultItems";

// What the user does with a result: load it in the Studio, keep it in the Library, or keep the
// recording itself as WAV files. Each runs under its label; failures are logged and shown.

function run<T>(label: string, friendly: string, action: () => Promise<T>): Promise<T | undefined> {
  return runAction(label, friendly, action, {
    logError: (line) => log.error(line),
    showError: (message) => {
      setStatus(message);
      notify(label, message, "red");
    },
  });
}

function shownResult(flow: ReceiveFlow): DecodedRecording | null {
  const view = flow.getSnapshot().view;
  return view.kind === "done" ? view.result : null;
}

/**
 * "Load in Studio": a single take is read again first, so what loads is what that recording
 * holds now; the Studio then opens.
 */
export async function loadInStudio(flow: ReceiveFlow, openStudio: () => void): Promise<void> {
  const shown = shownResult(flow);
  if (!shown) return;
  const takes = flow.getSnapshot().takes;
  const loaded = await run("Load in Studio", REDECODE_FAILED, async () => {
    let result = shown;
    if (takes.length === 1) {
      result = await decodeTransfer(takes[0], "Decode recording");
      if (!holdsData(result)) throw new UserFacingError(REDECODE_FAILED);
    }
    const studio = await studioReady(studioEvents);
    studio.loadReceived(result);
    return true;
  });
  if (!loaded) return;
  flow.markSaved();
  openStudio();
}

async function saveItem(flow: ReceiveFlow, label: string, make: (result: DecodedRecording, name: string) => Promise<Parameters<typeof saveLibraryItem>[0]>, message: (result: DecodedRecording) => string): Promise<void> {
  const result = shownResult(flow);
  if (!result) return;
  const saved = await run(label, SAVE_FAILED, async () => {
    const item = await make(result, flow.getSnapshot().name);
    await saveLibraryItem(item);
    libraryIndex.put(item);
    return item;
  });
  if (!saved) return;
  flow.markSaved();
  setStatus(message(result));
  notify("Saved", message(result), "green");
}

/** "Save Backup to Library": the result over the Studio's current kit, as a backup item. */
export function saveBackup(flow: ReceiveFlow): Promise<void> {
  return saveItem(flow, "Save Backup to Library", async (result, name) => backupItem((await studioReady(studioEvents)).store.getState(), result, name), backupSavedMessage);
}

/** "Save Sounds Only (Kit)". */
export function saveKit(flow: ReceiveFlow): Promise<void> {
  return saveItem(flow, "Save Sounds Only (Kit)", async (result, name) => kitItem(result, name), kitSavedMessage);
}

/** Every take the receive side holds, in order: the kept ones, then the one set aside. */
function heldTakes(flow: ReceiveFlow): ReceivedTake[] {
  const { takes, setAside } = flow.getSnapshot();
  return setAside ? [...takes, setAside] : [...takes];
}

/** "Save Recording WAV" (and the takes card's "Save WAV"/"Save WAVs"): each take as a mono WAV. */
export async function saveRecording(flow: ReceiveFlow): Promise<void> {
  const takes = heldTakes(flow);
  if (takes.length === 0) return;
  const lastPath = await run("Save Recording WAV", FRIENDLY_MESSAGES.saveWav, async () => {
    let path: string | null = null;
    for (const [index, take] of takes.entries()) {
      const name = recordingFileName(take.recordedAt, takes.length === 1 ? null : index + 1);
      const saved = await saveFile(name, encodeMonoWav(await takeSamples(take), take.sampleRate));
      if (!saved.saved) return null;
      path = saved.path;
    }
    return path;
  });
  if (!lastPath) return;
  flow.markSaved();
  const message = recordingSavedMessage(takes.length, lastPath);
  setStatus(message);
  notify("Saved", message, "green");
}
