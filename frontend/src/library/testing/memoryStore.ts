import type { AppStore, LegacyItem } from "../bin";

// An app store held in a Map, for tests of the bin protocols: records keyed by id (a kit slot's
// number, say), each with a name, a time and a body, and a switch that makes removals fail.

export interface MemoryRecord {
  id: string;
  name: string;
  modifiedAt: number;
  body: string;
  restoredBy?: string;
  deletedAt?: unknown;
}

export class MemoryStore implements AppStore<MemoryRecord> {
  readonly records = new Map<string, MemoryRecord>();
  readonly requiredRoles = ["record"];
  failRemovals = false;
  failWrites = false;
  legacyCleared = async () => {
    this.legacyClearedCount++;
  };
  legacyClearedCount = 0;

  constructor(
    readonly name: string,
    private readonly kind = "po32.kit",
  ) {}

  place = () => `${this.name} place`;

  add(...records: MemoryRecord[]): this {
    for (const record of records) this.records.set(record.id, { ...record });
    return this;
  }

  async binnedCopy(record: MemoryRecord) {
    const { restoredBy: _restored, deletedAt: _deleted, ...kept } = record;
    return { recordId: record.id, kind: this.kind, name: record.name, members: [{ path: "record.json", role: "record", bytes: new TextEncoder().encode(JSON.stringify(kept)) }] };
  }

  async read(id: string) {
    return this.records.get(id);
  }

  async remove(id: string) {
    if (this.failRemovals) throw new Error("the store is read-only");
    this.records.delete(id);
  }

  modifiedAt = (record: MemoryRecord) => record.modifiedAt;

  async writeBack(_entry: unknown, members: ReadonlyMap<string, Uint8Array>, opId: string) {
    if (this.failWrites) throw new Error("the store is full");
    const record = JSON.parse(new TextDecoder().decode(members.get("record"))) as MemoryRecord;
    this.records.set(record.id, { ...record, restoredBy: opId });
    return record.id;
  }

  async restoredBy(opId: string) {
    return [...this.records.values()].find((record) => record.restoredBy === opId);
  }

  async legacyItems(): Promise<LegacyItem<MemoryRecord>[]> {
    return [...this.records.values()]
      .filter((record) => record.deletedAt !== undefined)
      .map((record) => ({ record, deletedAt: typeof record.deletedAt === "number" ? record.deletedAt : undefined }));
  }
}
