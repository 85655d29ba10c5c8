import { invoke, invokeRaw } from "../../ipc";

// Writing into the user's Downloads folder. The shell's file-system service is confined to the
// app's own folders, so this talks to a dedicated service the shell offers for exports:
//   plugin:downloads|write_file  raw body; headers "name" (percent-encoded file name) and
//                                optional "append": "true" → the file's full path
//   plugin:downloads|remove      {name} → nothing
// A name is a plain file name; the shell refuses anything with a folder part.

/** Writes `bytes` as `name` in Downloads (replacing or, with `append`, extending it). */
export async function writeDownload(name: string, bytes: Uint8Array, append = false): Promise<string> {
  const headers: Record<string, string> = { name: encodeURIComponent(name) };
  if (append) headers.append = "true";
  return invokeRaw<string>("plugin:downloads|write_file", bytes, headers);
}

/** Removes `name` from Downloads (used when a streamed save is aborted). */
export async function removeDownload(name: string): Promise<void> {
  await invoke("plugin:downloads|remove", { name });
}
