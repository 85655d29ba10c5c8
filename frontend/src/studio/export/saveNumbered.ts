import { UserFacingError } from "../../shell/actions/userFacingError";
import type { NewDownload } from "../../shell/platform/downloadsFolder";
import { log } from "../../shell/log";

// A set of files saved side by side without replacing anything: when any name of the set is
// taken, what was written of it is removed again and the whole set tries the next number, so a
// set is never split across numbers and never overwrites an earlier export.

export const MAX_COPIES = 99;

export interface NewFileWriter {
  /** Writes a new file; answers created: false when the name is taken. */
  create(name: string, bytes: Uint8Array): Promise<NewDownload>;
  remove(name: string): Promise<void>;
}

export interface SavedSet {
  readonly paths: readonly string[];
  /** 1 for the plain names, 2..99 when the set had to be numbered. */
  readonly copy: number;
}

async function removeAll(names: readonly string[], writer: NewFileWriter): Promise<void> {
  for (const name of names) await writer.remove(name).catch((error) => log.warn(`couldn't remove the partly saved ${name}: ${String(error)}`));
}

/**
 * Saves `contents` under `namesFor(copy)` for copy 1, 2, … 99, using the first number whose names
 * are all free. Any other failure removes the files written so far and is passed on.
 */
export async function saveNumberedSet(namesFor: (copy: number) => readonly string[], contents: readonly Uint8Array[], writer: NewFileWriter): Promise<SavedSet> {
  for (let copy = 1; copy <= MAX_COPIES; copy++) {
    const names = namesFor(copy);
    const paths: string[] = [];
    try {
      for (const [i, name] of names.entries()) {
        const result = await writer.create(name, contents[i]);
        if (!result.created) break;
        paths.push(result.path);
      }
    } catch (error) {
      await removeAll(names.slice(0, paths.length), writer);
      throw error;
    }
    if (paths.length === names.length) return { paths, copy };
    await removeAll(names.slice(0, paths.length), writer);
  }
  throw new UserFacingError("Downloads already holds 99 copies of these presets");
}
