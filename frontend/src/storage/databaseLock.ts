import { log } from "../shell/log";
import { DATABASE_NAME } from "./stores";

// Work that must happen once across every open window (seeding the House Kit, say) runs under
// a Web Lock named after the database.

let warnedMissing = false;

/** Runs `work` while holding the database's exclusive lock; without Web Locks it simply runs it. */
export async function withDatabaseLock<T>(work: () => Promise<T>): Promise<T> {
  const locks = (typeof navigator === "undefined" ? undefined : navigator.locks) as LockManager | undefined;
  if (!locks) {
    if (!warnedMissing) {
      warnedMissing = true;
      log.warn(`This web view has no Web Locks, so "${DATABASE_NAME}" work is not serialised across windows.`);
    }
    return work();
  }
  return locks.request(DATABASE_NAME, () => work());
}
