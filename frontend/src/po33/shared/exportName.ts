// File names of exports. Downloads refuses a name with a folder part, a character some file
// systems forbid, a control character, a leading full stop or more than 255 bytes, so a name
// part is cleaned of all of those before it is used.

const FORBIDDEN = /[\\/:*?"<>|\u0000-\u001f\u007f-\u009f]/g;
const MAX_NAME_BYTES = 255;
export const EMPTY_NAME = "po33-backup";

const encoder = new TextEncoder();

function utf8Length(text: string): number {
  return encoder.encode(text).length;
}

/** The longest start of `text` within `bytes` UTF-8 bytes, never cutting a character in two. */
function cutToBytes(text: string, bytes: number): string {
  let kept = "";
  let used = 0;
  for (const character of text) {
    const size = utf8Length(character);
    if (used + size > bytes) break;
    kept += character;
    used += size;
  }
  return kept;
}

/** A whole name's own extension (".wav"), kept when a long name is cut. */
function extensionOf(name: string): string {
  const match = /^(.*[^.].*)(\.[A-Za-z0-9]{1,8})$/.exec(name);
  return match ? match[2] : "";
}

/**
 * `name` fit to be a file name in Downloads: forbidden and control characters become "_", so do
 * leading full stops; an empty name becomes "po33-backup". `suffix` (by default the name's own
 * extension) is kept whole when the name has to be cut to 255 bytes.
 */
export function cleanExportName(name: string, suffix?: string): string {
  const ending = suffix ?? extensionOf(name);
  const stem = suffix === undefined && ending ? name.slice(0, -ending.length) : name;
  let cleaned = stem.replace(FORBIDDEN, "_");
  if (cleaned === "") cleaned = EMPTY_NAME;
  cleaned = cleaned.replace(/^\.+/, (dots) => "_".repeat(dots.length));
  const room = MAX_NAME_BYTES - utf8Length(ending);
  return cutToBytes(cleaned, Math.max(0, room)) + ending;
}
