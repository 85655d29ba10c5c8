import { get, put } from "../../../storage";
import { WriteChains } from "../../../storage/writeChains";
import { fileOfSamples, kitRecord, readKitRecord, sampleFileName, samplesOfFile, type DroppedSound, type KitRecord } from "./kitRecord";
import { appSampleFiles, type SampleFiles } from "./sampleFiles";
import { emptyKit, type Kit, type SampleSlot } from "./slot";

// The one PO-33 kit of the app, shared by the Samples page and the Recycle Bin. It is read once;
// every change is written (new sample files first, then the record, then the files it no longer
// needs) before it takes effect, one change at a time, so what the page shows is what is kept.

export interface KitStorage {
  readRecord(): Promise<unknown>;
  writeRecord(record: KitRecord): Promise<void>;
  readonly files: SampleFiles;
}

export interface KitLoad {
  /** Sounds whose description or file could not be read back: their slots start empty. */
  readonly dropped: readonly DroppedSound[];
  /** The stored record was there but was not a kit this version reads. */
  readonly unreadable: boolean;
}

const STORE = "po33-kit";
const KEY = "kit";

export function appKitStorage(): KitStorage {
  return {
    readRecord: () => get(STORE, KEY),
    writeRecord: (record) => put(STORE, record, KEY),
    files: appSampleFiles(),
  };
}

const fileOf = (slot: SampleSlot) => (slot.source ? sampleFileName(slot.slot, slot.source.id) : null);

export class KitRepository {
  private kit: Kit = emptyKit();
  private loading: Promise<KitLoad> | null = null;
  private readonly listeners = new Set<() => void>();
  private readonly writes = new WriteChains();

  constructor(private readonly storage: KitStorage) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly current = (): Kit => this.kit;

  /** Reads the kept kit (once; later calls get the same answer). */
  load(): Promise<KitLoad> {
    this.loading ??= this.writes.run(KEY, () => this.read());
    return this.loading;
  }

  /**
   * Applies `change` to the kit as it is once earlier changes are written, writes the result
   * and only then shows it. Rejects, leaving the kit as it was, when it can't be written.
   */
  async change(change: (kit: Kit) => Kit): Promise<Kit> {
    await this.load();
    return this.writes.run(KEY, async () => {
      const before = this.kit;
      const after = change(before);
      if (after === before) return before;
      await this.write(before, after);
      this.kit = after;
      for (const listener of [...this.listeners]) listener();
      return after;
    });
  }

  private async read(): Promise<KitLoad> {
    const stored = await this.storage.readRecord();
    if (stored === undefined) return { dropped: [], unreadable: false };
    const record = readKitRecord(stored);
    if (!record) return { dropped: [], unreadable: true };
    const dropped = [...record.dropped];
    const kit: SampleSlot[] = [];
    for (const slot of record.slots) {
      const { source } = slot;
      const bytes = source ? await this.storage.files.read(sampleFileName(slot.slot, source.id)).catch(() => null) : null;
      const samples = source && bytes ? samplesOfFile(bytes, source.frames) : null;
      if (source && !samples) dropped.push({ slot: slot.slot, name: source.name || null });
      kit.push({ ...slot, source: source && samples ? { id: source.id, name: source.name, sampleRate: source.sampleRate, samples } : null });
    }
    this.kit = kit;
    for (const listener of [...this.listeners]) listener();
    return { dropped, unreadable: false };
  }

  private async write(before: Kit, after: Kit): Promise<void> {
    const kept = new Set(after.map(fileOf));
    const had = new Set(before.map(fileOf));
    for (const slot of after) {
      const name = fileOf(slot);
      if (name && !had.has(name)) await this.storage.files.write(name, fileOfSamples(slot.source!.samples));
    }
    await this.storage.writeRecord(kitRecord(after));
    for (const name of had) {
      // A file left behind costs only disk space; the record no longer names it.
      if (name && !kept.has(name)) await this.storage.files.remove(name).catch(() => undefined);
    }
  }
}

let shared: KitRepository | null = null;

/** The app's kit (made on first use). */
export function appKit(): KitRepository {
  shared ??= new KitRepository(appKitStorage());
  return shared;
}
