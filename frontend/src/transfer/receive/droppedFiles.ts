import { invoke, invokeBytes } from "../../ipc";

// A drop on the receive panel: a file is opened as it is; a folder (which the web view can't
// read) is expanded by the shell into the audio files under it, and the first of them is read.

/** What a drop holds, read while the drop event lasts (its data is gone afterwards). */
export interface Dropped {
  readonly file: File | null;
  readonly folder: boolean;
  /** Local paths of the dropped items, from the drop's URI list. */
  readonly paths: readonly string[];
}

/** The local paths in a "text/uri-list": file URIs only, comments skipped, percent-escapes decoded. */
export function uriListPaths(text: string): string[] {
  const paths: string[] = [];
  for (const line of text.split(/\r?\n/)) {
    const uri = line.trim();
    if (!uri.startsWith("file://")) continue;
    try {
      paths.push(decodeURIComponent(new URL(uri).pathname));
    } catch {
      /* not a URI: skipped */
    }
  }
  return paths;
}

export function readDrop(data: DataTransfer): Dropped {
  const folder = [...data.items].some((item) => item.kind === "file" && item.webkitGetAsEntry?.()?.isDirectory === true);
  return { file: data.files[0] ?? null, folder, paths: uriListPaths(data.getData("text/uri-list")) };
}

/** The file to open for a drop: the dropped file, or the first audio file in a dropped folder; null when there is none. */
export async function fileOfDrop(dropped: Dropped): Promise<File | null> {
  if (!dropped.folder) return dropped.file;
  if (dropped.paths.length === 0) return null;
  const [first] = await invoke<string[]>("get_audio_files_from_paths", { paths: dropped.paths });
  if (!first) return null;
  const bytes = await invokeBytes("read_file_bytes", { path: first });
  return new File([bytes as BlobPart], first.split("/").at(-1) ?? first);
}
