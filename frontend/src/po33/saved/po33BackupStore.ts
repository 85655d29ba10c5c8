import type { AppStore, BinnedMember } from "../../library/bin";
import { newItemId } from "../../library/items";
import { log } from "../../shell/log";
import { canRestore, newDataDir, parseBinnedRecord, RAW_BODY_FILE, RECORDING_FILE, takeFile, type BinnedBackupRecord, type SavedBackup } from "./backupRecord";
import { appBackupFolders, filesOf, type BackupFolders } from "./backupFolders";
import { getAllBackups, putBackup, readBackup, removeBackup } from "./backupRecords";

// Saved PO-33 backups as a store of the Recycle Bin. The bin keeps the record without its folder
// ("backup.json") and each data file as a member; a restore writes the files into a new folder
// and then the record, so a record never points at a half-written folder.

const KIND = "po33.backup";
const TAKE_ROLE = /^take-([1-9]\d*)$/;

function recordBytes(record: SavedBackup): Uint8Array {
  const { dataDir: _dataDir, restoredBy: _restoredBy, ...kept } = record;
  return new TextEncoder().encode(JSON.stringify(kept satisfies BinnedBackupRecord));
}

/** The files a restore writes, by the roles the bin gave back. */
function filesFromMembers(members: ReadonlyMap<string, Uint8Array>): Map<string, Uint8Array> {
  const files = new Map<string, Uint8Array>([[RAW_BODY_FILE, members.get("raw-body")!]]);
  const recording = members.get("recording");
  if (recording) files.set(RECORDING_FILE, recording);
  for (const [role, bytes] of members) {
    const take = TAKE_ROLE.exec(role);
    if (take) files.set(takeFile(Number(take[1])), bytes);
  }
  return files;
}

export function makePo33BackupStore(folders: () => BackupFolders): AppStore<SavedBackup> {
  return {
    name: "po33-backups",
    requiredRoles: ["record", "raw-body"],

    place: () => "PO-33 Backups",

    async binnedCopy(record) {
      const data = folders();
      const member = async (file: string, role: string): Promise<BinnedMember> => ({ path: file, role, bytes: await data.read(record.dataDir, file) });
      const members: BinnedMember[] = [{ path: "backup.json", role: "record", bytes: recordBytes(record) }, await member(RAW_BODY_FILE, "raw-body")];
      if (canRestore(record)) members.push(await member(RECORDING_FILE, "recording"));
      for (let n = 1; n <= (record.takes?.length ?? 0); n++) members.push(await member(takeFile(n), `take-${n}`));
      return { recordId: record.id, kind: KIND, name: record.name, members };
    },

    read: readBackup,

    // The record goes first: once it is gone the backup is deleted, and a folder left behind
    // only costs space.
    async remove(id) {
      const record = await readBackup(id);
      await removeBackup(id);
      if (!record) return;
      await folders()
        .remove(record.dataDir, filesOf(record))
        .catch((error: unknown) => log.warn(`Couldn't remove the data folder ${record.dataDir} of a deleted PO-33 backup: ${String(error)}`));
    },

    modifiedAt: (record) => record.savedAt,

    // A record under the same id that this restore did not write is another backup: this one
    // comes back beside it under a new id.
    async writeBack(_entry, members, opId) {
      const kept = parseBinnedRecord(members.get("record")!);
      const existing = await readBackup(kept.id);
      const id = existing && existing.restoredBy !== opId ? newItemId() : kept.id;
      const files = filesFromMembers(members);
      const dataDir = newDataDir(newItemId());
      const record: SavedBackup = { ...kept, id, restore: kept.restore !== false && files.has(RECORDING_FILE), dataDir, restoredBy: opId };
      const data = folders();
      await data.write(dataDir, files);
      try {
        await putBackup(record);
      } catch (error) {
        await data.remove(dataDir, [...files.keys()]).catch(() => undefined);
        throw error;
      }
      return id;
    },

    async restoredBy(opId) {
      return (await getAllBackups()).find((record) => record.restoredBy === opId);
    },

    // Saved backups have always gone to the bin when deleted: there is nothing older to bring across.
    legacyItems: async () => [],
    legacyCleared: async () => undefined,
  };
}

export const po33BackupStore = makePo33BackupStore(appBackupFolders);
