import { get, getAll, put } from "../../storage";
import { trackWrite } from "../../shell/errorScreen/pendingWrites";
import { log } from "../../shell/log";
import type { StudioState } from "../model/types";
import type { StudioStore } from "../state/studioStore";
import { readSessionRecord, sessionRecordOf, SESSION_KEY, UNREADABLE_PREFIX, type SessionReading } from "./sessionRecord";

export const RESTORE_LIMIT_MS = 5000;
export const AUTOSAVE_DELAY_MS = 500;

/** Why the Studio is not saving as the user works; null while it is. */
export type AutosaveOff = null | "slow" | "unreadable" | "failing";

type Timer = ReturnType<typeof setTimeout>;

/** Reads the session record, or gives up after `limitMs` ("slow"). */
export async function readSessionWithin(limitMs: number): Promise<SessionReading | "slow" | { kind: "failed"; error: unknown }> {
  let timer: Timer | undefined;
  const slow = new Promise<"slow">((resolve) => (timer = setTimeout(() => resolve("slow"), limitMs)));
  const reading = get("session", SESSION_KEY).then(readSessionRecord, (error: unknown) => ({ kind: "failed" as const, error }));
  const first = await Promise.race([reading, slow]);
  clearTimeout(timer);
  return first;
}

/**
 * Keeps the unusable session record under "studio-unreadable-{ms}", unless a copy of the same
 * content is already kept (the record itself is then one of two equal values in the store).
 */
export async function keepAside(): Promise<void> {
  const value = await get("session", SESSION_KEY);
  const text = JSON.stringify(value);
  const equal = (await getAll("session")).filter((stored) => JSON.stringify(stored) === text).length;
  if (equal < 2) await put("session", value, `${UNREADABLE_PREFIX}${Date.now()}`);
}

/**
 * Saves the Studio 500 ms after the last change, and at once when the page is hidden, closed or
 * about to be reloaded. `houseKitPending` is asked at each save so the record says whether the
 * House Kit still has to be added to the library.
 */
export class SessionAutosave {
  private timer: Timer | undefined;
  private dirty = false;
  private off: AutosaveOff = null;
  private readonly offListeners = new Set<(off: AutosaveOff) => void>();

  constructor(private readonly store: StudioStore, private readonly houseKitPending: () => boolean) {}

  start(): () => void {
    const stopChanges = this.store.onChange(() => this.schedule());
    const flush = () => void this.saveNow();
    const onVisibility = () => document.visibilityState === "hidden" && flush();
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("pagehide", flush);
    window.addEventListener("beforeunload", flush);
    return () => {
      stopChanges();
      clearTimeout(this.timer);
      document.removeEventListener("visibilitychange", onVisibility);
      window.removeEventListener("pagehide", flush);
      window.removeEventListener("beforeunload", flush);
    };
  }

  getOff(): AutosaveOff {
    return this.off;
  }

  onOffChange(listener: (off: AutosaveOff) => void): () => void {
    this.offListeners.add(listener);
    return () => this.offListeners.delete(listener);
  }

  /** Stops saving for this run and says why (the page tells the user). */
  switchOff(reason: Exclude<AutosaveOff, null>): void {
    clearTimeout(this.timer);
    this.setOff(reason);
  }

  /** Writes the current state now, if anything changed since the last save. */
  saveNow(): Promise<void> {
    clearTimeout(this.timer);
    if (!this.dirty || this.off === "slow" || this.off === "unreadable") return Promise.resolve();
    this.dirty = false;
    return this.write(this.store.getState());
  }

  /** Marks the state as changed and saves it once the changes pause. */
  schedule(): void {
    this.dirty = true;
    if (this.off === "slow" || this.off === "unreadable") return;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.saveNow(), AUTOSAVE_DELAY_MS);
  }

  private write(state: StudioState): Promise<void> {
    // The main-thread part of a save (building the record, handing it to the database) is
    // measured, so its cost can be watched in the running app.
    const started = performance.now();
    const record = sessionRecordOf(state, this.houseKitPending(), Date.now());
    const written = trackWrite(put("session", record, SESSION_KEY));
    performance.measure("studio-autosave", { start: started, end: performance.now() });
    return written.then(
      () => this.setOff(null),
      (error: unknown) => {
        // Keep the change marked, so the next change or the next hide tries again.
        this.dirty = true;
        log.error(`studio session: couldn't save: ${String(error)}`);
        this.setOff("failing");
      },
    );
  }

  private setOff(off: AutosaveOff): void {
    if (this.off === off) return;
    this.off = off;
    for (const listener of this.offListeners) listener(off);
  }
}
