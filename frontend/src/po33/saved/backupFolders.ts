import { hasShell, invoke, invokeBytes, invokeRaw } from "../../ipc";
import { get, put, remove } from "../../storage";
import { canRestore, RAW_BODY_FILE, RECORDING_FILE, takeFile, type SavedBackup } from "./backupRecord";

// Where a backup's data files live: a folder of its own under the app's data folder, through the
// shell's file commands; a web view without the shell keeps them in the object store
// "po33-backup-data" under "{folder}/{file}" instead. Both look the same to the rest of the page.

export interface BackupFolders {
  /** Writes `files` into the new folder `dataDir`; on failure nothing of it is left behind. */
  write(dataDir: string, files: ReadonlyMap<string, Uint8Array>): Promise<void>;
  read(dataDir: string, file: string): Promise<Uint8Array>;
  /** Removes the folder and `files` in it. */
  remove(dataDir: string, files: readonly string[]): Promise<void>;
}

/** The data files a saved backup has, by the record: the body, its recording when it has one, its takes. */
export function filesOf(record: SavedBackup): string[] {
  const takes = (record.takes ?? []).map((_, i) => takeFile(i + 1));
  return [RAW_BODY_FILE, ...(canRestore(record) ? [RECORDING_FILE] : []), ...takes];
}

const inAppData = (path: string) => ({ path, baseDir: "appData" });

export const shellFolders: BackupFolders = {
  async write(dataDir, files) {
    await invoke("plugin:fs|mkdir", { ...inAppData(dataDir), recursive: true });
    try {
      for (const [name, bytes] of files) {
        // The write command takes its path as a header, so it needs the folder's full path.
        const path = await invoke<string>("plugin:path|resolve_directory", { directory: "appData", path: `${dataDir}/${name}` });
        await invokeRaw("plugin:fs|write_file", bytes, { path: encodeURIComponent(path) });
      }
    } catch (error) {
      await invoke("plugin:fs|remove", { ...inAppData(dataDir), recursive: true }).catch(() => undefined);
      throw error;
    }
  },
  read: (dataDir, file) => invokeBytes("plugin:fs|read_file", inAppData(`${dataDir}/${file}`)),
  async remove(dataDir) {
    await invoke("plugin:fs|remove", { ...inAppData(dataDir), recursive: true });
  },
};

const DATA_STORE = "po33-backup-data";

export const objectStoreFolders: BackupFolders = {
  async write(dataDir, files) {
    const written: string[] = [];
    try {
      for (const [name, bytes] of files) {
        await put(DATA_STORE, bytes, `${dataDir}/${name}`);
        written.push(name);
      }
    } catch (error) {
      await this.remove(dataDir, written).catch(() => undefined);
      throw error;
    }
  },
  async read(dataDir, file) {
    const bytes = await get<Uint8Array>(DATA_STORE, `${dataDir}/${file}`);
    if (!(bytes instanceof Uint8Array)) throw new Error(`${dataDir}/${file} isn't stored`);
    return bytes;
  },
  async remove(dataDir, files) {
    for (const name of files) await remove(DATA_STORE, `${dataDir}/${name}`);
  },
};

/** The app's folders: files through the shell where it runs, else the object store. */
export function appBackupFolders(): BackupFolders {
  return hasShell() ? shellFolders : objectStoreFolders;
}
