import { notify } from "../../shell/actions/notify";
import { errorText } from "../../shell/actions/runAction";
import { saveFile } from "../../shell/files/saveFile";
import { log } from "../../shell/log";
import { exportSound, objectBytes, po33ErrorText, toPo33Error } from "../shared";
import { objectFileName, recordingFileName, soundFileName } from "./names";
import { RESULT } from "./texts";

// The files a result can be saved as: a sound as a WAV at the provisional rate, an object's raw
// bytes, and the recording (or each take) as a WAV. Each runs under its own label; a failure is
// logged with it and shown in words.

async function saved(label: string, failure: (error: unknown) => string, write: () => Promise<string | null>): Promise<void> {
  try {
    const path = await write();
    if (path) notify(label, RESULT.saved(path), "green");
  } catch (error) {
    log.error(`[${label}] ${errorText(error)}`);
    notify(RESULT.exportFailed, failure(error), "red");
  }
}

const commandFailure = (error: unknown) => po33ErrorText(toPo33Error(error).code, "take").text;

/** Sound `index` as "{backup name}-sound-{NNN}-provisional.wav". */
export function saveSoundWav(backupName: string, body: Uint8Array, index: number): Promise<void> {
  return saved("Export sound WAV", commandFailure, async () => {
    const result = await saveFile(soundFileName(backupName, index), await exportSound(body, index));
    return result.saved ? result.path : null;
  });
}

/** An object's bytes as "{backup name}-{kind}-{NNN}.bin". */
export function saveRawBytes(backupName: string, body: Uint8Array, kind: "pattern" | "sound", index: number): Promise<void> {
  return saved("Export raw bytes", commandFailure, async () => {
    const result = await saveFile(objectFileName(backupName, kind, index), await objectBytes(body, kind === "pattern" ? 0 : 1, index));
    return result.saved ? result.path : null;
  });
}

/** "Save Recording WAV": the recording, or every take as "…-take{n}.wav" when there are several. */
export function saveRecordingWavs(recordedAt: number, wavs: readonly Uint8Array[]): Promise<void> {
  const at = new Date(recordedAt);
  return saved(RESULT.saveRecording, () => RESULT.saveWavFailed, async () => {
    let last: string | null = null;
    for (const [i, wav] of wavs.entries()) {
      const result = await saveFile(recordingFileName(at, wavs.length > 1 ? i + 1 : undefined), wav);
      if (result.saved) last = result.path;
    }
    return last;
  });
}
