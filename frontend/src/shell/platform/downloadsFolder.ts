import { CommandError, invoke, invokeRaw } from "../../ipc";

// Writing into the user's Downloads folder. The shell's file-system service is confined to the
// app's own folders, so this talks to a dedicated service the shell offers for exports:
//   plugin:downloads|write_file  raw body; headers "name" (percent-encoded file name) and at
//                                most one of "replace": "true" and "append": "true" → the file's
//                                full path; a new file whose name is taken fails with
//                                {code: "exists", message}
//   plugin:downloads|remove      {name} → nothing
// A name is a plain file name; the shell refuses anything with a folder part or a leading full
// stop, and never writes through a link.

/**
 * How a write treats a file of the same name: "new" refuses to touch one ("Downloads already has
 * a file named …"), "replace" replaces it whole, "append" adds to it (and needs it to exist).
 */
export type DownloadWrite = "new" | "replace" | "append";

/** Writes `bytes` as `name` in Downloads as `how` says; resolves with the file's full path. */
export async function writeDownload(name: string, bytes: Uint8Array, how: DownloadWrite): Promise<string> {
  const headers: Record<string, string> = { name: encodeURIComponent(name) };
  if (how !== "new") headers[how] = "true";
  return invokeRaw<string>("plugin:downloads|write_file", bytes, headers);
}

/** A new file's save: written to `path`, or not written because Downloads already has the name. */
export type NewDownload = { created: true; path: string } | { created: false };

function isNameTaken(error: unknown): boolean {
  return error instanceof CommandError && "code" in error.failure && error.failure.code === "exists";
}

/** Writes `bytes` as a new file `name` in Downloads; a taken name is an answer, not a failure. */
export async function createDownload(name: string, bytes: Uint8Array): Promise<NewDownload> {
  try {
    return { created: true, path: await writeDownload(name, bytes, "new") };
  } catch (error) {
    if (isNameTaken(error)) return { created: false };
    throw error;
  }
}

/** Removes `name` from Downloads (used when a streamed save is aborted). */
export async function removeDownload(name: string): Promise<void> {
  await invoke("plugin:downloads|remove", { name });
}
