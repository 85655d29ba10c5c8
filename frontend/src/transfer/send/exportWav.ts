import { encodeMonoWav } from "../../audio/wav/monoWav";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { notify } from "../../shell/actions/notify";
import { runAction } from "../../shell/actions/runAction";
import { saveFile } from "../../shell/files/saveFile";
import { log } from "../../shell/log";
import { TRANSFER_SAMPLE_RATE } from "./renderRequest";

// "Export WAV": the transfer signal as a 16-bit WAV in Downloads, exactly as it would play.

export interface Exportable {
  pcm: Float32Array;
  fileName: string;
}

/** Saves what `find` gives (nothing when it gives null); resolves with the path saved to. */
export async function exportTransferWav(find: () => Promise<Exportable | null>): Promise<string | null> {
  const path = await runAction(
    "Export WAV",
    FRIENDLY_MESSAGES.saveWav,
    async () => {
      const exportable = await find();
      if (!exportable) return null;
      const saved = await saveFile(exportable.fileName, encodeMonoWav(exportable.pcm, TRANSFER_SAMPLE_RATE));
      return saved.saved ? saved.path : null;
    },
    { logError: (line) => log.error(line), showError: (message) => notify("Couldn't Save the WAV", message, "red") },
  );
  if (path) notify("WAV Saved", `Saved the transfer to ${path}.`, "green");
  return path ?? null;
}
