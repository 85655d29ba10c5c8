import { hasShell, invoke, invokeBytes, invokeRaw } from "../../../ipc";
import { get, put, remove } from "../../../storage";

// Where the kit's sample files live: the app-data folder "po33-kits/kit" in the desktop app, the
// object store "po33-kit" (under the same file names) where there is no file access. A file is
// written beside its place under a temporary name and then renamed, so that a crash mid-write
// never leaves a half-written sample under the real name.

export interface SampleFiles {
  write(name: string, bytes: Uint8Array): Promise<void>;
  /** The file's bytes, or null when there is no such file. */
  read(name: string): Promise<Uint8Array | null>;
  remove(name: string): Promise<void>;
}

export const KIT_FOLDER = "po33-kits/kit";
const APP_DATA = "appData";

function folderFiles(): SampleFiles {
  let folderMade: Promise<unknown> | null = null;
  const inFolder = (name: string) => `${KIT_FOLDER}/${name}`;
  return {
    async write(name, bytes) {
      folderMade ??= invoke("plugin:fs|mkdir", { path: KIT_FOLDER, baseDir: APP_DATA, recursive: true }).catch((error: unknown) => {
        folderMade = null;
        throw error;
      });
      await folderMade;
      const temporary = inFolder(`.tmp-${crypto.randomUUID()}`);
      const fullPath = await invoke<string>("plugin:path|resolve_directory", { directory: APP_DATA, path: temporary });
      await invokeRaw("plugin:fs|write_file", bytes, { path: encodeURIComponent(fullPath) });
      await invoke("plugin:fs|rename", { oldPath: temporary, newPath: inFolder(name), baseDir: APP_DATA });
    },
    async read(name) {
      if (!(await invoke<boolean>("plugin:fs|exists", { path: inFolder(name), baseDir: APP_DATA }))) return null;
      return invokeBytes("plugin:fs|read_file", { path: inFolder(name), baseDir: APP_DATA });
    },
    async remove(name) {
      await invoke("plugin:fs|remove", { path: inFolder(name), baseDir: APP_DATA });
    },
  };
}

const STORE = "po33-kit";

function storeFiles(): SampleFiles {
  return {
    write: (name, bytes) => put(STORE, bytes, name),
    read: async (name) => {
      const bytes = await get<unknown>(STORE, name);
      return bytes instanceof Uint8Array ? bytes : null;
    },
    remove: (name) => remove(STORE, name),
  };
}

/** The app's sample files: on disk inside the desktop app, else in the object store. */
export function appSampleFiles(): SampleFiles {
  return hasShell() ? folderFiles() : storeFiles();
}
