import { StorageError, reasonText } from "./storageError";
import { DATABASE_NAME, DATABASE_VERSION, STORES, STORE_NAMES, type InlineKeyStore, type StoreName } from "./stores";
import { WriteChains } from "./writeChains";

// The object database with a small typed API. Writes to one store are chained so a later write
// never overtakes an earlier one; reads wait for the writes asked for before them, so a caller
// always reads what it wrote. Every failure rejects with a StorageError; nothing is swallowed.

/** The key argument of a write: none for stores whose records carry their key, else required. */
export type KeyArgument<S extends StoreName> = S extends InlineKeyStore ? [] : [key: IDBValidKey];

/** What putMany takes: records for stores whose records carry their key, else [key, value] pairs. */
export type ManyRecords<S extends StoreName> = S extends InlineKeyStore ? readonly unknown[] : readonly (readonly [IDBValidKey, unknown])[];

const ignore = () => undefined;

function createMissingStores(db: IDBDatabase): void {
  for (const name of STORE_NAMES) {
    if (db.objectStoreNames.contains(name)) continue;
    const keyPath = STORES[name];
    db.createObjectStore(name, keyPath === null ? undefined : { keyPath });
  }
}

export class ObjectDatabase {
  private opening: Promise<IDBDatabase> | null = null;
  private connection: IDBDatabase | null = null;
  private readonly chains = new WriteChains();

  /**
   * `factory` gives the web view's database factory (undefined where there is none); `onWrite`
   * hears of every write as it starts, so a reload can wait for it.
   */
  constructor(
    private readonly factory: () => IDBFactory | undefined,
    private readonly onWrite: (write: Promise<void>) => void = ignore,
  ) {}

  /** The open database, opened once and shared. A failed open is not kept: the next call tries again. */
  open(): Promise<IDBDatabase> {
    if (!this.opening) {
      const attempt = this.openOnce().catch((error: unknown) => {
        if (this.opening === attempt) this.opening = null;
        throw error;
      });
      this.opening = attempt;
    }
    return this.opening;
  }

  get<T = unknown>(store: StoreName, key: IDBValidKey): Promise<T | undefined> {
    return this.read(store, "get from", (objects) => objects.get(key) as IDBRequest<T | undefined>);
  }

  getAll<T = unknown>(store: StoreName): Promise<T[]> {
    return this.read(store, "get all from", (objects) => objects.getAll() as IDBRequest<T[]>);
  }

  put<S extends StoreName>(store: S, value: unknown, ...key: KeyArgument<S>): Promise<void> {
    const [ownKey] = key as [IDBValidKey?];
    return this.write(store, "put into", (objects) => {
      if (ownKey === undefined) objects.put(value);
      else objects.put(value, ownKey);
    });
  }

  /** Puts every record in one transaction: all of them land, or none. */
  putMany<S extends StoreName>(store: S, records: ManyRecords<S>): Promise<void> {
    const inline = STORES[store] !== null;
    return this.write(store, "put many into", (objects) => {
      for (const record of records) {
        if (inline) objects.put(record);
        else {
          const [key, value] = record as readonly [IDBValidKey, unknown];
          objects.put(value, key);
        }
      }
    });
  }

  remove(store: StoreName, key: IDBValidKey): Promise<void> {
    return this.write(store, "remove from", (objects) => {
      objects.delete(key);
    });
  }

  /** Resolves once every write asked for so far has settled, whether it landed or failed. */
  pendingWrites(): Promise<void> {
    return this.chains.allSettled();
  }

  private openOnce(): Promise<IDBDatabase> {
    return new Promise((resolve, reject) => {
      const fail = (error: unknown) => reject(new Error(`Couldn't open the "${DATABASE_NAME}" database: ${reasonText(error)}`));
      let request: IDBOpenDBRequest;
      try {
        const factory = this.factory();
        if (!factory) throw new Error("this web view has no object database");
        request = factory.open(DATABASE_NAME, DATABASE_VERSION);
      } catch (error) {
        fail(error);
        return;
      }
      request.onupgradeneeded = () => createMissingStores(request.result);
      request.onerror = () => fail(request.error);
      request.onsuccess = () => {
        const db = request.result;
        // Another window asking for a newer version, or the browser closing the database, ends
        // this connection; the next call opens a fresh one.
        const forget = () => {
          db.close();
          if (this.connection !== db) return;
          this.connection = null;
          this.opening = null;
        };
        db.onversionchange = forget;
        db.onclose = forget;
        this.connection = db;
        resolve(db);
      };
    });
  }

  private read<T>(store: StoreName, operation: string, body: (objects: IDBObjectStore) => IDBRequest<T>): Promise<T> {
    return this.chains.settled(store).then(() => this.transact(store, operation, "readonly", body));
  }

  private write(store: StoreName, operation: string, body: (objects: IDBObjectStore) => void): Promise<void> {
    const write = this.chains.run(store, () => this.transact(store, operation, "readwrite", body)).then(ignore);
    this.onWrite(write);
    return write;
  }

  /** Runs `body` in one transaction on `store`; resolves with its request's result once committed. */
  private async transact<T>(store: StoreName, operation: string, mode: IDBTransactionMode, body: (objects: IDBObjectStore) => IDBRequest<T> | void): Promise<T> {
    let db: IDBDatabase;
    try {
      db = await this.open();
    } catch (error) {
      throw new StorageError(store, operation, reasonText(error));
    }
    return new Promise((resolve, reject) => {
      const fail = (error: unknown) => reject(new StorageError(store, operation, reasonText(error)));
      let transaction: IDBTransaction | undefined;
      let request: IDBRequest<T> | void;
      try {
        transaction = db.transaction(store, mode);
        request = body(transaction.objectStore(store));
      } catch (error) {
        // A record refused before it was queued (no key, not storable): drop the records that
        // were queued before it too, so a batch lands whole or not at all.
        try {
          transaction?.abort();
        } catch {
          /* already finished */
        }
        fail(error);
        return;
      }
      const committed = transaction;
      committed.oncomplete = () => resolve((request ? request.result : undefined) as T);
      committed.onabort = () => fail(committed.error);
    });
  }
}
