import { hasShell } from "../../ipc";
import { KEYS } from "../prefs/keys";
import { readKey } from "../prefs/storage";
import { STORE_FILES, storeGet, storeSetAndSave } from "../platform/settingsStore";

// The user's choice about usage analytics. The app keeps the choice but sends nothing: no
// analytics service is wired in this version, whatever is chosen.

export interface AnalyticsConsent {
  enabled: boolean;
  decidedAt: string;
}

export type AnalyticsState =
  | { status: "decided"; consent: AnalyticsConsent }
  | { status: "undecided" }
  | { status: "unreadable"; error: string };

const CONSENT_KEY = "consent";

function asConsent(value: unknown): AnalyticsConsent | null {
  if (typeof value !== "object" || value === null) return null;
  const { enabled, decidedAt } = value as Record<string, unknown>;
  return typeof enabled === "boolean" ? { enabled, decidedAt: typeof decidedAt === "string" ? decidedAt : "" } : null;
}

/**
 * An earlier choice from the older telemetry file ({enabled, consentAskedAt}: a choice counts
 * only once it was asked) or, failing that, the older preference key (JSON with `enabled`, or
 * "true"/"false").
 */
export function legacyChoice(fileSettings: unknown, legacyKey: string | null): AnalyticsConsent | null {
  if (typeof fileSettings === "object" && fileSettings !== null) {
    const { enabled, consentAskedAt } = fileSettings as Record<string, unknown>;
    if (typeof enabled === "boolean" && consentAskedAt) return { enabled, decidedAt: String(consentAskedAt) };
  }
  if (legacyKey === "true" || legacyKey === "false") return { enabled: legacyKey === "true", decidedAt: "" };
  try {
    const parsed = asConsent(JSON.parse(legacyKey ?? "null"));
    return parsed;
  } catch {
    return null;
  }
}

/**
 * Reads the choice from "analytics.dat"; when none is stored, carries an older choice forward
 * once (and stores it in the new place). Without a shell nothing persists, so the choice is
 * undecided until made.
 */
export async function loadAnalyticsChoice(): Promise<AnalyticsState> {
  if (!hasShell()) return { status: "undecided" };
  try {
    const stored = asConsent(await storeGet(STORE_FILES.analytics, CONSENT_KEY));
    if (stored) return { status: "decided", consent: stored };
    const older = legacyChoice(await storeGet(STORE_FILES.legacyTelemetry, "settings").catch(() => null), readKey(KEYS.legacyTelemetry));
    if (!older) return { status: "undecided" };
    await storeSetAndSave(STORE_FILES.analytics, CONSENT_KEY, older).catch(() => undefined);
    return { status: "decided", consent: older };
  } catch (error) {
    return { status: "unreadable", error: String(error) };
  }
}

/** Stores the choice. Rejects when it could not be saved (the choice then lasts this run). */
export async function saveAnalyticsChoice(enabled: boolean, now = new Date()): Promise<AnalyticsConsent> {
  const consent = { enabled, decidedAt: now.toISOString() };
  if (hasShell()) await storeSetAndSave(STORE_FILES.analytics, CONSENT_KEY, consent);
  return consent;
}

let launchLoad: Promise<AnalyticsState> | null = null;

/** The choice as read at launch: started once during start-up, shared by whoever asks later. */
export function analyticsChoiceAtLaunch(): Promise<AnalyticsState> {
  launchLoad ??= loadAnalyticsChoice();
  return launchLoad;
}
