// Rotated session logs whose names carry a date are deleted once they are over 7 days old.

export const LOG_KEEP_MS = 7 * 24 * 60 * 60 * 1000;

/** The date in a rotated log's name (local time), or null when the name carries none. */
export function logFileDate(name: string): Date | null {
  const rotated = /^session_(\d{4})-(\d{2})-(\d{2})_(\d{2})-(\d{2})-(\d{2})\.log$/.exec(name);
  if (rotated) {
    const [y, mo, d, h, mi, s] = rotated.slice(1).map(Number);
    return new Date(y, mo - 1, d, h, mi, s);
  }
  const dated = /^session\.log\.(\d{4})-(\d{2})-(\d{2})$/.exec(name);
  if (dated) {
    const [y, mo, d] = dated.slice(1).map(Number);
    return new Date(y, mo - 1, d);
  }
  return null;
}

/** The names in `names` that are dated logs older than 7 days at `now`. */
export function expiredLogFiles(names: readonly string[], now: number): string[] {
  return names.filter((name) => {
    const date = logFileDate(name);
    return date !== null && now - date.getTime() > LOG_KEEP_MS;
  });
}
