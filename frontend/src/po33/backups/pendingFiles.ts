import { CommandError, hasShell, invoke, invokeBytes, invokeRaw } from "../../ipc";
import { get, put, remove } from "../../storage";

// Where waiting takes are kept across restarts: files in "po33-backups/pending-takes" under the
// app's data folder through the shell's file commands, or the object store "po33-pending-takes"
// in a web view without the shell.

export interface PendingFiles {
  /** The file's bytes, or null when there is no such file. */
  read(name: string): Promise<Uint8Array | null>;
  write(name: string, bytes: Uint8Array): Promise<void>;
  remove(name: string): Promise<void>;
}

export const PENDING_DIR = "po33-backups/pending-takes";

const inAppData = (name: string) => ({ path: `${PENDING_DIR}/${name}`, baseDir: "appData" });

const shellFiles: PendingFiles = {
  async read(name) {
    const exists = await invoke<boolean>("plugin:fs|exists", inAppData(name));
    return exists ? invokeBytes("plugin:fs|read_file", inAppData(name)) : null;
  },
  async write(name, bytes) {
    await invoke("plugin:fs|mkdir", { path: PENDING_DIR, baseDir: "appData", recursive: true });
    // The write command takes its path as a header, so it needs the file's full path.
    const path = await invoke<string>("plugin:path|resolve_directory", { directory: "appData", path: `${PENDING_DIR}/${name}` });
    await invokeRaw("plugin:fs|write_file", bytes, { path: encodeURIComponent(path) });
  },
  async remove(name) {
    await invoke("plugin:fs|remove", inAppData(name)).catch((error: unknown) => {
      // A file already gone is what removing it wants.
      if (!(error instanceof CommandError)) throw error;
    });
  },
};

const STORE = "po33-pending-takes";

const objectStoreFiles: PendingFiles = {
  async read(name) {
    const bytes = await get<Uint8Array>(STORE, name);
    return bytes instanceof Uint8Array ? bytes : null;
  },
  async write(name, bytes) {
    await put(STORE, bytes, name);
  },
  async remove(name) {
    await remove(STORE, name);
  },
};

export function appPendingFiles(): PendingFiles {
  return hasShell() ? shellFiles : objectStoreFiles;
}
