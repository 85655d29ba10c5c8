import { invoke } from "../ipc";
import { FRIENDLY_MESSAGES } from "../shell/actions/friendlyMessages";
import { errorText } from "../shell/actions/runAction";
import { UserFacingError } from "../shell/actions/userFacingError";
import { log } from "../shell/log";
import { runLabelled, setStatus } from "../shell/status";
import { drumsThatFit, drumTarget, importDrum, loadPresetDrums, type DrumTarget, type ImportedDrum } from "./actions/imports";
import {
  isWholePreset,
  MAX_IMPORT_BYTES,
  MAX_PRESET_BLOCKS,
  mtdrumName,
  normaliseMicrotonicText,
  splitPresetBlocks,
  textByteLength,
  tooLargeForImport,
  WHOLE_PRESET_MESSAGE,
} from "./import/microtonic";
import { NO_PRESET_DRUMS_MESSAGE, presetStatus } from "./import/presetStatus";
import type { StudioStore } from "./state/studioStore";

// Bringing Microtonic drums into the Studio: the text is read and checked here, each drum is
// parsed by the back end, and the kit changes in one undoable step. Every import reports on the
// status line under its label.

export const DRUM_FILE_TYPES = ".mtdrum,.mtdp,.txt,text/plain";
export const PRESET_FILE_TYPES = ".mtpreset,.mtpg,.txt,text/plain";

/** Turns one drum's "Key: value" text into a parameter record (rejects when it reads none). */
export type ParseDrum = (text: string) => Promise<unknown>;

export const parseDrumPatch: ParseDrum = (text) => invoke("po32_parse_mtdrum", { text });

/** What an import needs of the Studio. */
export type ImportStore = Pick<StudioStore, "dispatch" | "getState">;

/** A file as the imports read it: its size is known before its text is read. */
export type ImportFile = Pick<Blob, "size" | "text">;

function refuseSize(bytes: number): void {
  if (tooLargeForImport(bytes)) throw new Error(`${bytes} bytes is over the import limit of ${MAX_IMPORT_BYTES}`);
}

function drumLabel({ index, end }: DrumTarget, fromFile: boolean): string {
  return `Import .mtdrum${fromFile ? " file" : ""} into sound ${index + 1} ${end === "left" ? "A" : "B"}`;
}

/** Pasted patch text into the edited end of the selected sound. Resolves whether it was applied. */
export function importDrumText(store: ImportStore, text: string, parse: ParseDrum = parseDrumPatch): Promise<boolean> {
  return importOneDrum(store, false, async () => {
    refuseSize(textByteLength(text));
    return text;
  }, parse);
}

/** A .mtdrum file into the edited end of the selected sound. Resolves whether it was applied. */
export function importDrumFile(store: ImportStore, file: ImportFile, parse: ParseDrum = parseDrumPatch): Promise<boolean> {
  return importOneDrum(store, true, async () => {
    refuseSize(file.size);
    return file.text();
  }, parse);
}

async function importOneDrum(store: ImportStore, fromFile: boolean, read: () => Promise<string>, parse: ParseDrum): Promise<boolean> {
  const target = drumTarget(store.getState());
  const applied = await runLabelled(drumLabel(target, fromFile), FRIENDLY_MESSAGES.mtdrumImport, async () => {
    const text = normaliseMicrotonicText(await read());
    if (isWholePreset(text)) throw new UserFacingError(WHOLE_PRESET_MESSAGE);
    const params = await parse(text);
    store.dispatch(importDrum, { ...target, params, name: mtdrumName(text) });
    return true;
  });
  return applied === true;
}

/**
 * A .mtpreset file's drums into consecutive sounds from `offset` (0 for sounds 1–8, 8 for 9–16).
 * Drums that don't parse are skipped and counted. Resolves whether any drum was loaded.
 */
export async function loadPresetFile(store: ImportStore, file: ImportFile, offset: 0 | 8, parse: ParseDrum = parseDrumPatch): Promise<boolean> {
  const label = `Load .mtpreset from sound ${offset + 1}`;
  const outcome = await runLabelled(label, FRIENDLY_MESSAGES.mtpresetImport, async () => {
    refuseSize(file.size);
    const blocks = splitPresetBlocks(await file.text()).slice(0, MAX_PRESET_BLOCKS);
    const drums: ImportedDrum[] = [];
    for (const [i, block] of blocks.entries()) {
      try {
        drums.push({ params: await parse(block.text), name: block.name });
      } catch (error) {
        log.warn(`[${label}] part ${i + 1} unreadable: ${errorText(error)}`);
      }
    }
    if (drums.length === 0) throw new UserFacingError(NO_PRESET_DRUMS_MESSAGE);
    store.dispatch(loadPresetDrums, { offset, drums });
    const loaded = drumsThatFit(offset, drums.length);
    return { loaded, start: offset, more: drums.length - loaded, skipped: blocks.length - drums.length };
  });
  // The count of what was loaded says more than "done".
  if (outcome) setStatus(presetStatus(outcome));
  return outcome !== undefined;
}
