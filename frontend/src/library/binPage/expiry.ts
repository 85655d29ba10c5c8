import type { RecycleEntry } from "../client";

// When an entry leaves the bin by itself, and how its row says so.

const DAY = 86_400_000;
const THIRTY_DAYS = 30 * DAY;

/** The moment the library will purge `entry`: its import expiry, else 30 days after deletion. */
export function expiresAt(entry: RecycleEntry): number {
  return entry.importExpiresAt ?? entry.deletedAt + THIRTY_DAYS;
}

/** "Pinned", "Kept for an unfinished restore", "Expires today", "Expires tomorrow" or "Expires in {days} days". */
export function expiryText(entry: RecycleEntry, now: number, held: boolean): string {
  if (entry.pinned) return "Pinned";
  if (held) return "Kept for an unfinished restore";
  const days = Math.ceil((expiresAt(entry) - now) / DAY);
  if (days <= 0) return "Expires today";
  if (days === 1) return "Expires tomorrow";
  return `Expires in ${days} days`;
}
