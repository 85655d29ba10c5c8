import { hasShell } from "../../ipc";
import { notify } from "../actions/notify";
import { log } from "../log";
import { KEYS } from "../prefs/keys";
import { readJson } from "../prefs/storage";
import { autoCheckEnabled, fetchUpdateAnswer, forgetUpdateState, machineInfo } from "./updateCheck";
import { decideOffer, downloadFor, type Offer } from "./updateRules";

// Runs the automatic and manual update checks and hands an offer to the dialog.

export const OFFER_DELAY_MS = 1000;

type Listener = (offer: Offer | null) => void;
const listeners = new Set<Listener>();

export function onOffer(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function publish(offer: Offer | null): void {
  for (const listener of listeners) listener(offer);
}

export function closeOffer(): void {
  publish(null);
}

/** The check at launch: quiet on failure (logged), an offer only under the offer rules. */
export async function runAutoCheck(version: string): Promise<void> {
  if (!autoCheckEnabled()) return;
  try {
    const machine = await machineInfo();
    const answer = await fetchUpdateAnswer(version, machine);
    const offer = decideOffer(answer, machine, readJson(KEYS.dismissedUpdate), Date.now());
    if (offer) setTimeout(() => publish(offer), OFFER_DELAY_MS);
  } catch (error) {
    log.warn(`[Update] automatic check failed: ${String(error)}`);
  }
}

/** "Check for updates" in Settings: starts afresh and always says what it found. */
export async function runManualCheck(version: string): Promise<void> {
  if (!hasShell()) {
    notify("Not Available", "Update checking is only available in the installed app", "yellow");
    return;
  }
  forgetUpdateState();
  try {
    const machine = await machineInfo();
    const answer = await fetchUpdateAnswer(version, machine);
    const download = answer.updateAvailable ? downloadFor(answer, machine) : null;
    if (!answer.updateAvailable) notify("No Updates", "You are using the latest version", "green");
    else if (!download) {
      notify("Update Available Soon", `Version ${answer.latestVersion} is available, but there is no download for your device yet. Please check back shortly.`, "blue");
    } else {
      const ruled = decideOffer(answer, machine, null, Date.now());
      publish(ruled ?? { version: answer.latestVersion, severity: "recommended", message: answer.message ?? null, download });
    }
  } catch (error) {
    log.warn(`[Update] manual check failed: ${String(error)}`);
    notify("Update Check Failed", "Could not reach the update server. Please try again later.", "red");
  }
}
