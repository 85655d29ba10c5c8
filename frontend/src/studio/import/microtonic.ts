// Reading Microtonic drum and preset text before it goes to the back end's patch parser: the
// parser only knows "Key: value" lines and one drum at a time.

export const WHOLE_PRESET_MESSAGE =
  "That looks like a whole preset, not one drum. Use Load .mtpreset to spread its 8 drums across the kit.";

/** At most this many drums of a preset are parsed. */
export const MAX_PRESET_BLOCKS = 16;

/** Files and pasted texts larger than this are refused before they are read. */
export const MAX_IMPORT_BYTES = 1024 * 1024;

const KEY_EQUALS_VALUE = /^(\s*)([A-Za-z][A-Za-z0-9_]*)\s*=\s*(.*)$/;
const NAME_LINE = /^\s*Name\s*[:=]\s*(.*?)\s*$/;

function linesOf(text: string): string[] {
  return text.split(/\r?\n/);
}

/** The text with every "key = value" line written as "key: value", lines joined by LF. */
export function normaliseMicrotonicText(text: string): string {
  return linesOf(text)
    .map((line) => line.replace(KEY_EQUALS_VALUE, "$1$2: $3"))
    .join("\n");
}

/** The name a "Name" line carries, without its quotes; null for any other line. */
function nameOfLine(line: string): string | null {
  const match = NAME_LINE.exec(line);
  if (!match) return null;
  const quoted = /^"(.*)"$/.exec(match[1]);
  return (quoted ? quoted[1] : match[1]).trim();
}

/** The name of the first "Name" line ("Name: …" or "Name = …", optionally quoted), or null. */
export function mtdrumName(text: string): string | null {
  for (const line of linesOf(text)) {
    const name = nameOfLine(line);
    if (name !== null) return name;
  }
  return null;
}

export interface PresetBlock {
  /** The block's drum name, "" when it has none. */
  readonly name: string;
  /** The block's normalised text. */
  readonly text: string;
}

/**
 * A preset's drums: each block runs from one "Name" line to the next. The preset's own header
 * before the first drum is not a drum and is left out; a text without any "Name" line is one
 * block.
 */
export function splitPresetBlocks(text: string): PresetBlock[] {
  const lines = linesOf(normaliseMicrotonicText(text));
  const starts = lines.flatMap((line, i) => (nameOfLine(line) === null ? [] : [i]));
  if (starts.length === 0) return [{ name: "", text: lines.join("\n") }];
  return starts.map((start, k) => ({
    name: nameOfLine(lines[start]) as string,
    text: lines.slice(start, starts[k + 1]).join("\n"),
  }));
}

/** Whether a text offered as one drum holds several, each beginning with a "Name" line. */
export function isWholePreset(text: string): boolean {
  return linesOf(text).filter((line) => nameOfLine(line) !== null).length > 1;
}

/** Whether a file or text of this many bytes is too large to import. */
export function tooLargeForImport(sizeBytes: number): boolean {
  return sizeBytes > MAX_IMPORT_BYTES;
}

/** The size of a pasted text as a file would hold it (UTF-8). */
export function textByteLength(text: string): number {
  return new TextEncoder().encode(text).byteLength;
}
