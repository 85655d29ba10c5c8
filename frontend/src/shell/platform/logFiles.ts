import { invoke } from "../../ipc";

// The old session logs in the app's log folder, through the shell's log-files service. It lists
// and removes only rotated logs ("session_*.log", "session.log.*"), never the live "session.log".

/** Names of the rotated session logs in the app's log folder. */
export async function listLogFiles(): Promise<string[]> {
  return invoke<string[]>("plugin:log-files|list");
}

/** Deletes one rotated session log. */
export async function removeLogFile(name: string): Promise<void> {
  await invoke("plugin:log-files|remove", { name });
}
