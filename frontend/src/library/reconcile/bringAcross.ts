import { log } from "../../shell/log";
import type { LegacyEntry, LibraryClient, MemberInput } from "../client";
import { binName, type AppStore } from "../bin";

// Older versions of the app kept deleted items in their own store, marked deleted. Each launch
// hands any such item to the bin (once: the library remembers each legacy key) and removes it
// locally; an item the bin refuses stays for the next launch.

const BATCH = 20;

interface Prepared {
  recordId: string;
  /** The record's exact name. */
  name: string;
  entry: LegacyEntry;
}

interface Kept {
  name: string;
  why: string;
}

async function prepare<R>(client: LibraryClient, store: AppStore<R>, record: R, deletedAt: number): Promise<Prepared> {
  const copy = await store.binnedCopy(record);
  const members: MemberInput[] = [];
  for (const { path, role, bytes } of copy.members) members.push({ path, role, source: { staged: (await client.stageBytes(bytes)).id } });
  return {
    recordId: copy.recordId,
    name: copy.name,
    entry: {
      legacyKey: `${store.name}/${copy.recordId}`,
      kind: copy.kind,
      name: binName(copy.name),
      deletedAt,
      members,
      metadata: { name: copy.name },
      type: "app-item",
      origin: { appStore: store.name, recordId: copy.recordId },
    },
  };
}

async function importBatch<R>(client: LibraryClient, store: AppStore<R>, batch: Prepared[], kept: Kept[]): Promise<number> {
  const results = await client.importLegacy(batch.map((item) => item.entry));
  let imported = 0;
  for (const [index, item] of batch.entries()) {
    const result = results[index];
    if (result?.legacyKey !== item.entry.legacyKey) throw new Error(`legacy import results are out of order at ${item.entry.legacyKey}`);
    if (result.outcome === "failed") {
      kept.push({ name: item.name, why: result.error?.message ?? "no reason given" });
      continue;
    }
    await store.remove(item.recordId);
    if (result.outcome === "imported") imported++;
  }
  return imported;
}

/** Brings `store`'s locally deleted items into the bin; resolves with how many were imported. */
export async function bringAcross<R>(client: LibraryClient, store: AppStore<R>): Promise<number> {
  const items = await store.legacyItems();
  const kept: Kept[] = [];
  let pending: Prepared[] = [];
  let imported = 0;
  for (const { record, deletedAt } of items) {
    if (deletedAt === undefined) {
      // Without a time of deletion its 30 days cannot be counted: it counts as long expired.
      await store.remove((await store.binnedCopy(record)).recordId);
      continue;
    }
    try {
      pending.push(await prepare(client, store, record, deletedAt));
    } catch (error) {
      kept.push({ name: (await store.binnedCopy(record)).name, why: error instanceof Error ? error.message : String(error) });
    }
    if (pending.length === BATCH) {
      imported += await importBatch(client, store, pending, kept);
      pending = [];
    }
  }
  if (pending.length > 0) imported += await importBatch(client, store, pending, kept);
  if (kept.length > 0) {
    log.warn(`${kept.length} old Recently Deleted item(s) kept for the next launch: ${kept.map(({ name, why }) => `“${name}” (${why})`).join("; ")}`);
  } else {
    await store.legacyCleared();
  }
  return imported;
}
