import { hasShell, invoke, invokeRaw } from "../../ipc";
import { UserFacingError } from "../actions/userFacingError";
import { isTouchPlatform } from "../platform/appInfo";
import { removeDownload, writeDownload } from "../platform/downloadsFolder";
import { SerialQueue } from "./saveQueue";
import { AFTER_DIALOG_MS, DIALOG_FAILED_MESSAGE, dialogOutcome, VisibilityWatch, withDeadline, writeDeadlineMs } from "./saveWatchdog";

// Saving a file the user exports. The desktop app writes straight into Downloads (replacing a
// file of the same name) and returns the full path for the confirmation; touch platforms ask
// with the native save dialog; a browser without the shell gets a download. Saves run one at a
// time in the order asked.

export type SaveResult = { saved: true; path: string } | { saved: false };

const queue = new SerialQueue();
let platform = "web";

/** Tells the saver which platform it runs on (from start-up). */
export function setSavePlatform(name: string): void {
  platform = name;
}

function browserDownload(name: string, bytes: Uint8Array): SaveResult {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart]));
  const anchor = document.createElement("a");
  anchor.href = url;
  anchor.download = name;
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
  return { saved: true, path: name };
}

async function saveWithDialog(name: string, bytes: Uint8Array): Promise<SaveResult> {
  const watch = new VisibilityWatch();
  try {
    const path = await invoke<string | null>("plugin:dialog|save", { defaultPath: name });
    const outcome = dialogOutcome(path, watch.hidden);
    if (outcome.kind === "failed") throw new UserFacingError(DIALOG_FAILED_MESSAGE);
    if (outcome.kind === "cancelled") return { saved: false };
    const deadline = Math.min(writeDeadlineMs(bytes.byteLength), watch.remainingAfterReturn() ?? AFTER_DIALOG_MS);
    await withDeadline(invokeRaw("plugin:fs|write_file", bytes, { path: encodeURIComponent(outcome.path) }), deadline, name);
    return { saved: true, path: outcome.path };
  } finally {
    watch.stop();
  }
}

/** Saves `bytes` under the suggested `name`. Resolves with where it went, or saved: false when cancelled. */
export function saveFile(name: string, bytes: Uint8Array): Promise<SaveResult> {
  return queue.run(async () => {
    if (!hasShell()) return browserDownload(name, bytes);
    if (isTouchPlatform(platform)) return saveWithDialog(name, bytes);
    return { saved: true, path: await writeDownload(name, bytes, "replace") };
  });
}

/**
 * Saves a large file piece by piece into Downloads: the first piece creates the file, later ones
 * append, and an empty file is written when no piece came. When the pieces fail the partial
 * file is deleted and the error passed on.
 */
export function saveStream(name: string, pieces: AsyncIterable<Uint8Array>): Promise<SaveResult> {
  return queue.run(async () => {
    let path: string | null = null;
    try {
      for await (const piece of pieces) path = await writeDownload(name, piece, path === null ? "replace" : "append");
      if (path === null) path = await writeDownload(name, new Uint8Array(0), "replace");
      return { saved: true, path };
    } catch (error) {
      if (path !== null) await removeDownload(name).catch(() => undefined);
      throw error;
    }
  });
}
