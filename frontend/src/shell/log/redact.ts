// Removes what must not leave the machine from a log message: secrets, e-mail addresses, IP
// addresses, serial numbers and file paths. The rules run in order; paths go first so that the
// folder names inside them can't be taken for other things.

export const SECRET = "<secret>";
export const EMAIL = "<email>";
export const IP = "<ip>";
export const SERIAL = "<serial>";
export const PATH = "<path>";

/** Words whose values are secrets; a key name containing one (e.g. "api_key", "sessionId") counts. */
const SECRET_WORD = String.raw`(?:key|secret|token|password|passwd|cookie|signature|authorization|credentials?|session[ _-]?id)`;

/** Whether a field name looks like it holds a secret (used when logging objects). */
export function isSecretName(name: string): boolean {
  return new RegExp(`${SECRET_WORD}s?$`, "i").test(name) || new RegExp(`^${SECRET_WORD}`, "i").test(name);
}

const RULES: ReadonlyArray<[RegExp, (match: string, ...groups: string[]) => string]> = [
  // file:, content: and similar URLs, then absolute and home-relative paths of Unix and Windows.
  [/\b(?:file|content):\/\/[^\s"'<>]*/gi, () => PATH],
  [/\b[A-Za-z]:\\[^\s"'<>]*/g, () => PATH],
  [/(?<![\w:/.~-])(?:~|\/)(?:[\w.@+-]+\/)+[\w.@+-]*/g, () => PATH],
  // word = value, word: value, "word": "value", Authorization: Bearer value.
  [
    new RegExp(String.raw`(\b[\w-]*?${SECRET_WORD}s?)(["']?\s*[:=]\s*)((?:bearer|basic)\s+)?("[^"]*"|'[^']*'|[^\s,;&"'}\]]+)`, "gi"),
    (_m, word, separator, scheme, value) => {
      const quote = value.startsWith('"') ? '"' : value.startsWith("'") ? "'" : "";
      return `${word}${separator}${scheme ?? ""}${quote}${SECRET}${quote}`;
    },
  ],
  [/[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g, () => EMAIL],
  [/\b(?:serial(?:[ _-]?(?:number|no))?|s\/n|sn)(\s*[:=#]\s*|\s+)[A-Za-z0-9-]{4,}/gi, (m) => m.replace(/[A-Za-z0-9-]{4,}$/, SERIAL)],
  [/\b(?=[A-Z0-9-]*\d)[A-Z0-9]{4,}(?:-[A-Z0-9]{4,}){2,}\b/g, () => SERIAL],
  [/\b(?:\d{1,3}\.){3}\d{1,3}\b/g, () => IP],
  // Long runs of letters mixed with digits are keys, hashes or tokens.
  [/\b(?=[A-Za-z0-9_]*\d)(?=[A-Za-z0-9_]*[A-Za-z])[A-Za-z0-9_]{32,}\b/g, () => SECRET],
];

/** The message with every rule above applied. */
export function redact(message: string): string {
  let out = message;
  for (const [pattern, replace] of RULES) out = out.replace(pattern, replace as (m: string, ...g: string[]) => string);
  return out;
}
