import { hasShell } from "../../ipc";
import { microtonicKitName } from "../../library/items";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { notify } from "../../shell/actions/notify";
import { saveFile } from "../../shell/files/saveFile";
import { createDownload, removeDownload } from "../../shell/platform/downloadsFolder";
import { CANCELLED, runLabelled } from "../../shell/status";
import type { StudioDocument } from "../model/types";
import { drumFileName, presetFileNames } from "./fileNames";
import { kitPresetTexts } from "./kitPresets";
import { drumText } from "./microtonicText";
import { saveNumberedSet, type SavedSet } from "./saveNumbered";

// The Studio's two Microtonic exports: the kit as presets, and one sound as a drum patch.

const encode = (text: string) => new TextEncoder().encode(text);

/** The folder part of a saved file's path; "Downloads" when the path has none (a browser download). */
function folderOf(path: string): string {
  const slash = path.lastIndexOf("/");
  return slash > 0 ? path.slice(0, slash) : "Downloads";
}

/** "Saved {count} presets to {folder}." with the number a numbered set was given. */
export function presetsSavedMessage({ paths, copy }: SavedSet): string {
  const numbered = copy > 1 ? `, numbered (${copy}) so earlier ones stay` : "";
  return `Saved ${paths.length} presets to ${folderOf(paths[0])}${numbered}.`;
}

async function savePresets(kitName: string, withB: boolean, contents: readonly Uint8Array[]): Promise<SavedSet> {
  const namesFor = (copy: number) => presetFileNames(kitName, withB, copy);
  // The desktop saves straight into Downloads, where nothing may be replaced.
  if (hasShell()) return saveNumberedSet(namesFor, contents, { create: createDownload, remove: removeDownload });
  const paths: string[] = [];
  for (const [i, name] of namesFor(1).entries()) {
    const saved = await saveFile(name, contents[i]);
    if (saved.saved) paths.push(saved.path);
  }
  return { paths, copy: 1 };
}

/** The names the presets of the kit `kitName` are saved under (before any numbering). */
export function presetNamesFor(withB: boolean, kitName: string): string[] {
  return presetFileNames(kitName, withB);
}

/** Saves a kit as two presets (four with the B ends) named after `kitName`, and says where they went. */
export async function exportKitForMicrotonic(kit: Pick<StudioDocument, "kit" | "voiceNames">, withB: boolean, kitName: string): Promise<void> {
  const contents = kitPresetTexts(kit, withB).map(encode);
  const saved = await runLabelled("Export for Microtonic", FRIENDLY_MESSAGES.exportMicrotonic, () => savePresets(kitName, withB, contents));
  if (saved && saved.paths.length > 0) notify("Saved", presetsSavedMessage(saved), "green");
}

/** The Studio's kit, named after the day: "Kit 2026-12-15 1-8.mtpreset". */
export function exportForMicrotonic(doc: StudioDocument, withB: boolean, now = new Date()): Promise<void> {
  return exportKitForMicrotonic(doc, withB, microtonicKitName(now));
}

/** Saves end A of sound `index` (0..15) as "{sound name}.mtdrum". */
export async function exportDrum(doc: StudioDocument, index: number): Promise<void> {
  const name = drumFileName(doc.voiceNames[index]);
  const bytes = encode(drumText(doc.kit[index].left));
  const saved = await runLabelled("Export .mtdrum", FRIENDLY_MESSAGES.exportMicrotonic, async () => {
    const result = await saveFile(name, bytes);
    return result.saved ? result.path : CANCELLED;
  });
  if (saved) notify("Saved", `Saved ${saved}.`, "green");
}
