import { invoke } from "../../ipc";

// The log folder through the shell's file-system service. The service lets the interface read the
// rotated session logs; listing the folder and removing old rotated logs need the shell to allow
// "read_dir" on the log folder and "remove" on rotated log names as well.

interface DirEntry {
  name: string;
  isFile: boolean;
}

/** Names of the files in the app's log folder. */
export async function listLogFiles(): Promise<string[]> {
  const entries = await invoke<DirEntry[]>("plugin:fs|read_dir", { path: ".", baseDir: "appLog" });
  return entries.filter((e) => e.isFile).map((e) => e.name);
}

/** Deletes one rotated log file of the app's log folder. */
export async function removeLogFile(name: string): Promise<void> {
  await invoke("plugin:fs|remove", { path: name, baseDir: "appLog" });
}
