// Names of the files in the exported kit: "{NN} {sound name}.wav". A name may hold anything the
// user typed or a file carried, so whatever a file system or an unzipping tool would trip on is
// replaced, and the whole name is kept within the 255 bytes file systems allow.

export const KIT_ARCHIVE_NAME = "po33-kit-for-ep-voltane.zip";

const MAX_NAME_BYTES = 255;
const FORBIDDEN = /[\\/:*?"<>|\u0000-\u001f\u007f]/g;

/** The longest start of `text` (whole characters) that takes at most `bytes` bytes of UTF-8. */
function withinBytes(text: string, bytes: number): string {
  const encoder = new TextEncoder();
  let kept = "";
  let used = 0;
  for (const character of text) {
    used += encoder.encode(character).length;
    if (used > bytes) break;
    kept += character;
  }
  return kept;
}

/** The file name of slot `slot`'s sound named `name` (null or blank: "Slot {n}"). */
export function kitFileName(slot: number, name: string | null): string {
  const prefix = `${String(slot).padStart(2, "0")} `;
  const suffix = ".wav";
  const cleaned = (name ?? "").replace(FORBIDDEN, "_").trim().replace(/^\.+/, "").trim();
  const room = MAX_NAME_BYTES - prefix.length - suffix.length;
  const shown = withinBytes(cleaned || `Slot ${slot}`, room).trimEnd();
  return `${prefix}${shown}${suffix}`;
}
