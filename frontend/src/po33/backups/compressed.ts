// Recordings in a compressed format can't hold a backup the decoder reads: their first bytes say
// which format they are, so they are refused by name before anything is sent to decode.

export type CompressedFormat = "M4A" | "MP3" | "AMR" | "Ogg" | "WebM";

const ascii = (bytes: Uint8Array, at: number, text: string) => [...text].every((c, i) => bytes[at + i] === c.charCodeAt(0));

/** The compressed format `head` (a file's first bytes) starts with; null for anything else. */
export function compressedFormat(head: Uint8Array): CompressedFormat | null {
  if (ascii(head, 4, "ftyp")) return "M4A";
  if (ascii(head, 0, "ID3")) return "MP3";
  // An MPEG audio frame: eleven sync bits, then a version and layer that are not "reserved".
  if (head.length >= 2 && head[0] === 0xff && (head[1] & 0xe0) === 0xe0 && (head[1] & 0x18) !== 0x08 && (head[1] & 0x06) !== 0) return "MP3";
  if (ascii(head, 0, "#!AMR")) return "AMR";
  if (ascii(head, 0, "OggS")) return "Ogg";
  if (head.length >= 4 && head[0] === 0x1a && head[1] === 0x45 && head[2] === 0xdf && head[3] === 0xa3) return "WebM";
  return null;
}
