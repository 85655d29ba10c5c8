import { openDatabase, pendingWrites, StorageError } from "../../storage";

// Reads of the "library" store that the shared database helpers do not offer: every key alone,
// and records a few at a time. A kit is large, so a big library is never read in one go: each
// batch is a short task, and the page stays responsive while thousands are read.

const STORE = "library";
const BATCH = 12;

function request<T>(operation: string, make: (objects: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  return openDatabase().then(
    (db) =>
      new Promise<T>((resolve, reject) => {
        const fail = (error: unknown) => reject(new StorageError(STORE, operation, error instanceof Error ? `${error.name}: ${error.message}` : String(error)));
        try {
          const asked = make(db.transaction(STORE, "readonly").objectStore(STORE));
          asked.onsuccess = () => resolve(asked.result);
          asked.onerror = () => fail(asked.error);
        } catch (error) {
          fail(error);
        }
      }),
  );
}

/** Every id in the store, once the writes asked for so far have landed. */
export async function storedIds(): Promise<string[]> {
  await pendingWrites();
  const keys = await request("get all keys from", (objects) => objects.getAllKeys());
  return keys.filter((key): key is string => typeof key === "string");
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Reads the records of `ids`, a batch at a time, handing each batch to `onBatch` (a record that
 * is gone meanwhile is left out).
 */
export async function readRecords(ids: readonly string[], onBatch: (records: unknown[]) => void): Promise<void> {
  for (let start = 0; start < ids.length; start += BATCH) {
    const batch = ids.slice(start, start + BATCH);
    const db = await openDatabase();
    const records = await new Promise<unknown[]>((resolve, reject) => {
      const found: unknown[] = [];
      const transaction = db.transaction(STORE, "readonly");
      const objects = transaction.objectStore(STORE);
      for (const id of batch) {
        const asked = objects.get(id);
        asked.onsuccess = () => asked.result !== undefined && found.push(asked.result);
      }
      transaction.oncomplete = () => resolve(found);
      transaction.onabort = () => reject(new StorageError(STORE, "get from", String(transaction.error)));
    });
    onBatch(records);
    await nextTask();
  }
}
