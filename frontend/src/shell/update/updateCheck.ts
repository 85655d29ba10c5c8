import { hasShell } from "../../ipc";
import { INSTALLED_FROM_DEB, UPDATE_BASE } from "../config";
import { KEYS } from "../prefs/keys";
import { parseOnUnlessFalse } from "../prefs/parse";
import { readJson, readKey, removeKey, writeJson } from "../prefs/storage";
import { architecture, platformName } from "../platform/appInfo";
import { bodyText, httpGet } from "../platform/http";
import { freshCache, normaliseArch, parseUpdateAnswer, type MachineInfo, type UpdateAnswer } from "./updateRules";

export class UpdateCheckError extends Error {
  override name = "UpdateCheckError";
}

export async function machineInfo(): Promise<MachineInfo> {
  const [platform, arch] = await Promise.all([platformName(), architecture().catch(() => "x86_64")]);
  return { platform, arch: normaliseArch(arch), fromDeb: INSTALLED_FROM_DEB };
}

/** The update service address for this version and machine. */
export function updateUrl(currentVersion: string, machine: MachineInfo): string {
  const query = new URLSearchParams({ current_version: currentVersion, platform: machine.platform, arch: machine.arch });
  return `${UPDATE_BASE}/api/updates/po-voltane?${query.toString()}`;
}

/**
 * Asks the update service (or the cache, while it is under 300 seconds old) whether a newer
 * version exists. A valid answer is cached. Rejects with UpdateCheckError on a failed request or
 * a malformed answer.
 */
export async function fetchUpdateAnswer(currentVersion: string, machine: MachineInfo, now = Date.now()): Promise<UpdateAnswer> {
  const cached = freshCache(readJson(KEYS.updateCache), now);
  if (cached) return cached;
  const response = await httpGet(updateUrl(currentVersion, machine), [["Accept", "application/json"]], true).catch((error: unknown) => {
    throw new UpdateCheckError(`request failed: ${String(error)}`);
  });
  if (response.status !== 200) throw new UpdateCheckError(`status ${response.status} ${response.statusText}`);
  let value: unknown;
  try {
    value = JSON.parse(bodyText(response));
  } catch {
    throw new UpdateCheckError("the answer is not JSON");
  }
  const answer = parseUpdateAnswer(value);
  if (!answer) throw new UpdateCheckError("the answer lacks the required fields");
  writeJson(KEYS.updateCache, { data: answer, timestamp: now });
  return answer;
}

/** Whether the automatic check runs: only in the desktop app, and not when switched off. */
export function autoCheckEnabled(): boolean {
  return hasShell() && parseOnUnlessFalse(readKey(KEYS.autoUpdateCheck));
}

/** A manual check starts afresh: no cached answer, no muted offer. */
export function forgetUpdateState(): void {
  removeKey(KEYS.updateCache);
  removeKey(KEYS.dismissedUpdate);
}

export function dismissOffer(version: string, now = Date.now()): void {
  writeJson(KEYS.dismissedUpdate, { version, timestamp: now });
}
