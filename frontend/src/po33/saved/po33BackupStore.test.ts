import "fake-indexeddb/auto";
import { describe, expect, it } from "vitest";
import { AppStores, moveToBin, restoreFromBin } from "../../library/bin";
import { openLibraryClient } from "../../library/client";
import { FakeLibraryPlugin } from "../../library/testing/fakeLibraryPlugin";
import { objectStoreFolders, type BackupFolders } from "./backupFolders";
import type { SavedBackup } from "./backupRecord";
import { putBackup, readBackup, readBackups } from "./backupRecords";
import { makePo33BackupStore } from "./po33BackupStore";
import { saveBackup, type BackupToSave } from "./saveBackup";

// Saving, deleting to the bin and restoring, on the object-store folders (the same calls the
// shell's folders answer) and the in-memory library plug-in.

const bytes = (...values: number[]) => new Uint8Array(values);
const text = (b: Uint8Array) => new TextDecoder().decode(b);

function backup(overrides: Partial<BackupToSave> = {}): BackupToSave {
  return {
    name: "  Kit/Drums  ",
    source: "recording",
    report: { sampleRate: 48000, frames: 96000, packetCount: 12 },
    inspection: { bodyBytes: 4, patterns: [{ index: 0, bytes: 2 }], sounds: [{ index: 3, bytes: 2 }] },
    body: bytes(1, 2, 3, 4),
    recordingWav: bytes(82, 73, 70, 70, 9),
    takes: [
      { seconds: 3, bytes: 6, used: [[0, 2]], wav: bytes(11) },
      { seconds: 4, bytes: 8, used: [[1, 4]], wav: bytes(22, 23) },
    ],
    ...overrides,
  };
}

async function setUp(folders: BackupFolders = objectStoreFolders) {
  const plugin = new FakeLibraryPlugin();
  const client = await openLibraryClient(plugin);
  const store = makePo33BackupStore(() => folders);
  return { plugin, client, store, stores: new AppStores([store]) };
}

const members = (record: SavedBackup) => ["raw-body.bin", "recording.wav", ...(record.takes ?? []).map((_, i) => `take-${i + 1}.wav`)];

describe("saving a PO-33 backup", () => {
  it("writes its files into a folder of its own, then the record without any audio in it", async () => {
    const record = await saveBackup(backup(), objectStoreFolders, 1234);
    expect(record).toEqual({
      id: expect.any(String),
      name: "Kit/Drums",
      source: "recording",
      report: { sampleRate: 48000, frames: 96000, packetCount: 12 },
      inspection: backup().inspection,
      takes: [
        { seconds: 3, bytes: 6, used: [[0, 2]] },
        { seconds: 4, bytes: 8, used: [[1, 4]] },
      ],
      restore: true,
      dataDir: `po33-backups/backup-${record.id}`,
      savedAt: 1234,
    });
    expect(await readBackup(record.id)).toEqual(record);
    expect(await objectStoreFolders.read(record.dataDir, "raw-body.bin")).toEqual(bytes(1, 2, 3, 4));
    expect(await objectStoreFolders.read(record.dataDir, "recording.wav")).toEqual(bytes(82, 73, 70, 70, 9));
    expect(await objectStoreFolders.read(record.dataDir, "take-2.wav")).toEqual(bytes(22, 23));
  });

  it("marks a backup without a recording that plays back exactly as one that can't restore", async () => {
    const record = await saveBackup(backup({ recordingWav: undefined, takes: undefined, source: "file" }), objectStoreFolders);
    expect(record.restore).toBe(false);
    expect(record).not.toHaveProperty("takes");
    await expect(objectStoreFolders.read(record.dataDir, "recording.wav")).rejects.toThrow("isn't stored");
  });

  it("leaves no record when its files couldn't be written", async () => {
    const before = (await readBackups()).length;
    const failing: BackupFolders = { ...objectStoreFolders, write: () => Promise.reject(new Error("disk full")) };
    await expect(saveBackup(backup(), failing)).rejects.toThrow("disk full");
    expect(await readBackups()).toHaveLength(before);
  });
});

describe("saved PO-33 backups in the Recycle Bin", () => {
  it("binned as a PO-33 backup named like it, with the record, the raw body, the recording and every take", async () => {
    const { plugin, client, store } = await setUp();
    const record = await saveBackup(backup(), objectStoreFolders);
    const { entry } = await moveToBin(client, store, record);

    expect(entry).toMatchObject({ kind: "po33.backup", name: "Kit\u2215Drums", item: { origin: { appStore: "po33-backups", recordId: record.id }, metadata: { name: "Kit/Drums" } } });
    expect(entry.item.members.map(({ path, role }) => [path, role])).toEqual([
      ["backup.json", "record"],
      ["raw-body.bin", "raw-body"],
      ["recording.wav", "recording"],
      ["take-1.wav", "take-1"],
      ["take-2.wav", "take-2"],
    ]);
    const kept = JSON.parse(text(await client.readObject(entry.item.members[0].hash)));
    const { dataDir: _dataDir, ...withoutFolder } = record;
    expect(kept).toEqual(withoutFolder);
    expect(await readBackup(record.id)).toBeUndefined();
    await expect(objectStoreFolders.read(record.dataDir, "raw-body.bin")).rejects.toThrow();
    expect(plugin.entries.has(entry.id)).toBe(true);
  });

  it("comes back from the bin into a new folder with identical bytes, under its own id", async () => {
    const { client, store, stores } = await setUp();
    const record = await saveBackup(backup(), objectStoreFolders);
    const { entry } = await moveToBin(client, store, record);
    const restored = await restoreFromBin(client, stores, entry);

    expect(restored).toEqual({ name: "Kit/Drums", place: "PO-33 Backups", recordId: record.id });
    const back = (await readBackup(record.id))!;
    expect(back.dataDir).not.toBe(record.dataDir);
    expect({ ...back, dataDir: record.dataDir, restoredBy: undefined }).toEqual({ ...record, restoredBy: undefined });
    for (const file of members(record)) {
      expect(await objectStoreFolders.read(back.dataDir, file)).toEqual(backupFile(file));
    }
  });

  it("comes back under a new id beside a backup that took its id meanwhile", async () => {
    const { client, store, stores } = await setUp();
    const record = await saveBackup(backup(), objectStoreFolders);
    const { entry } = await moveToBin(client, store, record);
    await putBackup({ ...record, name: "Newer" });
    const restored = await restoreFromBin(client, stores, entry);
    expect(restored.recordId).not.toBe(record.id);
    expect((await readBackup(record.id))!.name).toBe("Newer");
    expect((await readBackup(restored.recordId))!.name).toBe("Kit/Drums");
  });

  it("restores a backup that had no recording as one that still can't restore", async () => {
    const { client, store, stores } = await setUp();
    const record = await saveBackup(backup({ recordingWav: undefined, takes: undefined }), objectStoreFolders);
    const { entry } = await moveToBin(client, store, record);
    expect(entry.item.members.map((m) => m.role)).toEqual(["record", "raw-body"]);
    await restoreFromBin(client, stores, entry);
    expect((await readBackup(record.id))!.restore).toBe(false);
  });

  it("keeps the backup where it is when one of its files can't be read for the bin", async () => {
    const unreadable: BackupFolders = { ...objectStoreFolders, read: (dir, file) => (file === "recording.wav" ? Promise.reject(new Error("gone")) : objectStoreFolders.read(dir, file)) };
    const { plugin, client, store } = await setUp(unreadable);
    const record = await saveBackup(backup(), objectStoreFolders);
    await expect(moveToBin(client, store, record)).rejects.toThrow("gone");
    expect(await readBackup(record.id)).toEqual(record);
    expect(plugin.entries.size).toBe(0);
  });
});

function backupFile(file: string): Uint8Array {
  const source = backup();
  if (file === "raw-body.bin") return source.body;
  if (file === "recording.wav") return source.recordingWav!;
  return source.takes![Number(file.match(/\d+/)![0]) - 1].wav;
}
