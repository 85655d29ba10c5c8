import { newItemId } from "../../library/items";
import { log } from "../../shell/log";
import type { Po33Inspection } from "../shared";
import { newDataDir, RAW_BODY_FILE, RECORDING_FILE, takeFile, type BackupReport, type BackupSource, type SavedBackup, type TakeSummary } from "./backupRecord";
import { putBackup } from "./backupRecords";
import type { BackupFolders } from "./backupFolders";

// Saving a decoded backup to the library: its data files go into a folder of their own first,
// and only then is the record written, so a listed backup always has its files. A record that
// can't be written takes its folder with it.

export interface TakeToSave extends TakeSummary {
  wav: Uint8Array;
}

export interface BackupToSave {
  name: string;
  source: BackupSource;
  report: BackupReport;
  inspection: Po33Inspection;
  /** The raw backup body, exactly as decoded. */
  body: Uint8Array;
  /** The recording that plays back exactly; without one the backup can't restore a unit. */
  recordingWav?: Uint8Array;
  takes?: readonly TakeToSave[];
}

const FALLBACK_NAME = "PO-33 Backup";

export async function saveBackup(backup: BackupToSave, folders: BackupFolders, now = Date.now()): Promise<SavedBackup> {
  const id = newItemId();
  const dataDir = newDataDir(id);
  const files = new Map<string, Uint8Array>([[RAW_BODY_FILE, backup.body]]);
  if (backup.recordingWav) files.set(RECORDING_FILE, backup.recordingWav);
  backup.takes?.forEach((take, i) => files.set(takeFile(i + 1), take.wav));

  const record: SavedBackup = {
    id,
    name: backup.name.trim() || FALLBACK_NAME,
    source: backup.source,
    report: backup.report,
    inspection: backup.inspection,
    ...(backup.takes?.length ? { takes: backup.takes.map(({ seconds, bytes, used }) => ({ seconds, bytes, used })) } : {}),
    restore: backup.recordingWav !== undefined,
    dataDir,
    savedAt: now,
  };
  await folders.write(dataDir, files);
  try {
    await putBackup(record);
  } catch (error) {
    await folders.remove(dataDir, [...files.keys()]).catch((cleanup: unknown) => log.warn(`Couldn't remove ${dataDir} after a failed save: ${String(cleanup)}`));
    throw error;
  }
  return record;
}
