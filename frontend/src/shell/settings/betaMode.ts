import { hasShell } from "../../ipc";
import { KEYS, raiseWindowEvent, WINDOW_EVENTS } from "../prefs/keys";
import { parseJsonText } from "../prefs/parse";
import { readKey, removeKey, writeJson, writeKey } from "../prefs/storage";
import { STORE_FILES, storeSetAndSave } from "../platform/settingsStore";

export const CONSENT_VERSION = 1;
export const TAPS_NEEDED = 3;
/** Taps further apart than this start a new count. */
export const TAP_GAP_MS = 1500;

export interface BetaConsent {
  acceptedAt: string;
  appVersion: string;
  consentVersion: number;
}

/** Counts taps on the version line; three close together trigger. */
export class TapCounter {
  private count = 0;
  private last = -Infinity;

  /** Records a tap at `now`; returns true on the third tap in a row (and starts over). */
  tap(now: number): boolean {
    this.count = now - this.last <= TAP_GAP_MS ? this.count + 1 : 1;
    this.last = now;
    if (this.count < TAPS_NEEDED) return false;
    this.count = 0;
    return true;
  }
}

export function parseBetaConsent(text: string | null): BetaConsent | null {
  const value = parseJsonText(text);
  if (typeof value !== "object" || value === null) return null;
  const { acceptedAt, appVersion, consentVersion } = value as Record<string, unknown>;
  if (typeof acceptedAt !== "string" || typeof appVersion !== "string" || typeof consentVersion !== "number") return null;
  return { acceptedAt, appVersion, consentVersion };
}

export function readBetaConsent(): BetaConsent | null {
  return parseBetaConsent(readKey(KEYS.betaConsent));
}

/**
 * Turns Beta Tester Mode on after consent: stores the consent in the settings file and the
 * preference, then sets the mode. Rejects, leaving the mode off, when the consent could not
 * be saved.
 */
export async function activateBetaMode(appVersion: string, now = new Date()): Promise<void> {
  const consent: BetaConsent = { acceptedAt: now.toISOString(), appVersion, consentVersion: CONSENT_VERSION };
  if (hasShell()) await storeSetAndSave(STORE_FILES.betaConsent, "consent", consent);
  writeJson(KEYS.betaConsent, consent);
  if (readBetaConsent() === null && !hasShell()) throw new Error("the consent could not be stored");
  writeKey(KEYS.betaTester, "true");
  raiseWindowEvent(WINDOW_EVENTS.featureFlagsChanged);
}

/** Turns Beta Tester Mode off at once. */
export function deactivateBetaMode(): void {
  writeKey(KEYS.betaTester, "false");
  raiseWindowEvent(WINDOW_EVENTS.featureFlagsChanged);
}

/** Answering no to the re-ask turns the mode off and forgets any half-stored consent. */
export function declineBetaReask(): void {
  removeKey(KEYS.betaConsent);
  deactivateBetaMode();
}
