import { hasShell } from "../../ipc";
import { log } from "../log";
import { listLogFiles, removeLogFile } from "../platform/logFiles";
import { KEYS } from "../prefs/keys";
import { readKey, writeKey } from "../prefs/storage";
import { runAutoCheck } from "../update/updateController";
import { expiredLogFiles } from "./logCleanup";

export interface RecycleStartupReport {
  broughtAcross: number;
  purged: number;
}

/** The Recycle Bin's start-up reconciliation, provided by the Library pages once they exist. */
let recycleStartup: (() => Promise<RecycleStartupReport>) | null = null;

export function setRecycleStartup(job: () => Promise<RecycleStartupReport>): void {
  recycleStartup = job;
}

async function runRecycleStartup(): Promise<void> {
  if (!recycleStartup) return;
  try {
    const report = await recycleStartup();
    if (report.broughtAcross > 0) log.info(`Recycle Bin: brought across ${report.broughtAcross} item(s)`);
    if (report.purged > 0) log.info(`Recycle Bin: removed ${report.purged} item(s) deleted over 30 days ago`);
  } catch (error) {
    log.warn(`Recycle Bin start-up failed: ${String(error)}`);
  }
}

async function removeOldLogs(): Promise<void> {
  try {
    for (const name of expiredLogFiles(await listLogFiles(), Date.now())) await removeLogFile(name);
  } catch (error) {
    console.info(`Old session logs were not cleaned up: ${String(error)}`);
  }
}

/** The jobs that run once after start-up; none of them holds up the interface. */
export function startBackgroundJobs(version: string, automated: boolean): void {
  void runRecycleStartup();
  if (hasShell()) void removeOldLogs();
  if (readKey(KEYS.launched) === null) writeKey(KEYS.launched, "1");
  if (!automated) void runAutoCheck(version);
}
