// A saved PO-33 backup: the record kept in the object store "po33-backups" and the names of the
// data files kept beside it in its own folder. The record holds what the page shows; the files
// hold what is too big for it (the body and the recordings).

import type { Po33DecodeResult, Po33Inspection } from "../shared";

export type BackupReport = Po33DecodeResult["report"];

/** One take a merged backup was made of: its length, size and the stretches of it the join used. */
export interface TakeSummary {
  seconds: number;
  bytes: number;
  /** [start, end] seconds of this take used in the joined recording. */
  used: [number, number][];
}

export type BackupSource = "recording" | "file";

export interface SavedBackup {
  id: string;
  name: string;
  source: BackupSource;
  report: BackupReport;
  inspection: Po33Inspection;
  takes?: TakeSummary[];
  /** False when no recording exists that plays back exactly, so the backup can't restore a unit. */
  restore?: boolean;
  /** The backup's data folder, relative to the app's data folder ("po33-backups/backup-…"). */
  dataDir: string;
  /** When it was saved (ms): the list shows the newest first. */
  savedAt: number;
  /** The bin's restore operation that wrote this record back, if one did. */
  restoredBy?: string;
}

/** The record as the bin keeps it: everything but where its files lived. */
export type BinnedBackupRecord = Omit<SavedBackup, "dataDir" | "restoredBy">;

export const RECORDING_FILE = "recording.wav";
export const RAW_BODY_FILE = "raw-body.bin";
export const BACKUP_FOLDER = "po33-backups";

/** "take-{n}.wav", n counting from 1. */
export function takeFile(n: number): string {
  return `take-${n}.wav`;
}

/** A fresh data folder for a backup; never the folder of pending takes. */
export function newDataDir(id: string): string {
  return `${BACKUP_FOLDER}/backup-${id}`;
}

/** Whether the backup has a recording that plays back exactly. */
export function canRestore(record: SavedBackup): boolean {
  return record.restore !== false;
}

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** Reads a record the bin kept, or says why it can't. */
export function parseBinnedRecord(bytes: Uint8Array): BinnedBackupRecord {
  let value: unknown;
  try {
    value = JSON.parse(new TextDecoder().decode(bytes));
  } catch {
    throw new Error("its backup.json isn't JSON");
  }
  const record = value as Partial<SavedBackup> | null;
  const valid =
    record !== null &&
    typeof record === "object" &&
    typeof record.id === "string" &&
    typeof record.name === "string" &&
    (record.source === "recording" || record.source === "file") &&
    isNumber(record.report?.sampleRate) &&
    isNumber(record.report?.frames) &&
    isNumber(record.inspection?.bodyBytes) &&
    Array.isArray(record.inspection?.patterns) &&
    Array.isArray(record.inspection?.sounds);
  if (!valid) throw new Error("its backup.json isn't a PO-33 backup record");
  const { dataDir: _dataDir, restoredBy: _restoredBy, ...kept } = record as SavedBackup;
  return { ...kept, savedAt: isNumber(kept.savedAt) ? kept.savedAt : 0 };
}
