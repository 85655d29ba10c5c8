import { hasShell } from "../../../ipc";
import { encodeMonoWav } from "../../../audio/wav/monoWav";
import { UserFacingError } from "../../../shell/actions/userFacingError";
import { saveFile, saveStream, type SaveResult } from "../../../shell/files/saveFile";
import { isTouchPlatform, platformName } from "../../../shell/platform/appInfo";
import type { Kit } from "../kit/slot";
import { prepareSlot, PREPARED_RATE } from "../pipeline/prepare";
import { zipPieces, type ArchiveFile } from "./kitArchive";
import { KIT_ARCHIVE_NAME, kitFileName } from "./kitFileNames";

// "Export Kit": every slot with a sound, prepared as the unit would take it but without the
// Long Sample speed-up (the companion app pitches for itself), as 16-bit 48 kHz WAV files in one
// ZIP archive.

export const NOTHING_TO_EXPORT = "Add a sound to a slot first.";

export type SaveArchive = (name: string, pieces: AsyncIterable<Uint8Array>) => Promise<SaveResult>;

export interface ExportedKit {
  readonly sounds: number;
  readonly path: string;
}

const plural = (count: number, noun: string) => `${count} ${noun}${count === 1 ? "" : "s"}`;

/** The files of the archive, each made only when the archive reaches it. */
export function kitArchiveFiles(kit: Kit): ArchiveFile[] {
  return kit
    .filter((slot) => slot.source !== null)
    .map((slot) => ({
      name: kitFileName(slot.slot, slot.source!.name),
      bytes: () => encodeMonoWav(prepareSlot(slot, { withLongSample: false })!.samples, PREPARED_RATE),
    }));
}

/** Streams into Downloads on the desktop; elsewhere the archive is gathered and saved whole. */
async function saveArchive(name: string, pieces: AsyncIterable<Uint8Array>): Promise<SaveResult> {
  if (hasShell() && !isTouchPlatform(await platformName())) return saveStream(name, pieces);
  const gathered: Uint8Array[] = [];
  for await (const piece of pieces) gathered.push(piece);
  const bytes = new Uint8Array(gathered.reduce((sum, piece) => sum + piece.length, 0));
  gathered.reduce((at, piece) => (bytes.set(piece, at), at + piece.length), 0);
  return saveFile(name, bytes);
}

/** Writes the archive; resolves with what was saved, or null when the user cancelled. */
export async function exportKit(kit: Kit, save: SaveArchive = saveArchive): Promise<ExportedKit | null> {
  const files = kitArchiveFiles(kit);
  if (files.length === 0) throw new UserFacingError(NOTHING_TO_EXPORT);
  const saved = await save(KIT_ARCHIVE_NAME, zipPieces(files));
  return saved.saved ? { sounds: files.length, path: saved.path } : null;
}

/** "Saved {sounds} to {path}", or "Saved {n} sounds for EP-Voltane." where no folder is known. */
export function exportedText({ sounds, path }: ExportedKit): string {
  return path.includes("/") || path.includes("\\") ? `Saved ${plural(sounds, "sound")} to ${path}` : `Saved ${sounds} sounds for EP-Voltane.`;
}
