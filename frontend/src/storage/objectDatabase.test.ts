import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { ObjectDatabase } from "./objectDatabase";
import { StorageError } from "./storageError";

function freshDatabase(): ObjectDatabase {
  const factory = new IDBFactory();
  return new ObjectDatabase(() => factory);
}

describe("the object database", () => {
  it("creates every store at version 1 with the right keys", async () => {
    const db = await freshDatabase().open();
    expect(db.name).toBe("po-voltane");
    expect(db.version).toBe(1);
    const stores = [...db.objectStoreNames].sort();
    expect(stores).toEqual(["library", "library-meta", "po33-backup-data", "po33-backups", "po33-kit", "po33-pending-takes", "session"]);
    const keyPaths = Object.fromEntries(stores.map((name) => [name, db.transaction(name).objectStore(name).keyPath]));
    expect(keyPaths).toEqual({
      library: "id",
      "library-meta": null,
      "po33-backup-data": null,
      "po33-backups": "id",
      "po33-kit": null,
      "po33-pending-takes": null,
      session: null,
    });
  });

  it("opens once, and tries again after a failed open", async () => {
    const factory = new IDBFactory();
    let calls = 0;
    const database = new ObjectDatabase(() => (++calls === 1 ? undefined : factory));
    await expect(database.open()).rejects.toThrow('Couldn\'t open the "po-voltane" database: this web view has no object database');
    const db = await database.open();
    expect(await database.open()).toBe(db);
    expect(calls).toBe(2);
  });

  it("reads back what was written, and nothing for a missing key", async () => {
    const database = freshDatabase();
    await database.put("library", { id: "a", name: "Kick" });
    await database.put("session", { version: 1 }, "studio");
    await database.putMany("library-meta", [["houseKit", "done"], ["other", 2]]);
    expect(await database.get("library", "a")).toEqual({ id: "a", name: "Kick" });
    expect(await database.get("session", "studio")).toEqual({ version: 1 });
    expect(await database.getAll("library-meta")).toEqual(["done", 2]);
    expect(await database.get("library", "missing")).toBeUndefined();
    await database.remove("library", "a");
    expect(await database.get("library", "a")).toBeUndefined();
  });

  it("rejects a failed write naming store and operation, and later writes still land", async () => {
    const database = freshDatabase();
    const failing = database.put("library", { name: "no id" });
    const later = database.put("library", { id: "b", name: "Snare" });
    const error = await failing.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(StorageError);
    expect((error as Error).message).toMatch(/^Couldn't put into "library": DataError/);
    await later;
    expect(await database.getAll("library")).toEqual([{ id: "b", name: "Snare" }]);
  });

  it("lands a batch whole or not at all", async () => {
    const database = freshDatabase();
    await expect(database.putMany("library", [{ id: "c" }, { name: "no id" }])).rejects.toThrow(/^Couldn't put many into "library"/);
    await database.putMany("library", [{ id: "d" }, { id: "e" }]);
    expect(await database.getAll("library")).toEqual([{ id: "d" }, { id: "e" }]);
  });

  it("reads see the writes asked for before them, and the last write to a key wins", async () => {
    const database = freshDatabase();
    const batch = Array.from({ length: 200 }, (_, i) => ({ id: `item-${i}`, n: i }));
    void database.putMany("library", batch);
    void database.put("library", { id: "item-0", n: "replaced" });
    void database.put("session", () => "not storable", "broken").catch(() => undefined);
    expect(await database.get("library", "item-0")).toEqual({ id: "item-0", n: "replaced" });
    await database.pendingWrites();
    expect(await database.getAll("library")).toHaveLength(200);
    expect(await database.get("session", "broken")).toBeUndefined();
  });

  it("asks for a key exactly where the store does not hold one in its records", () => {
    const database = freshDatabase();
    const typeChecksOnly = () => {
      // @ts-expect-error a session record needs its key
      void database.put("session", { version: 1 });
      // @ts-expect-error a library item carries its own id
      void database.put("library", { id: "a" }, "a");
      // @ts-expect-error a batch for a store without key paths is a list of [key, value] pairs
      void database.putMany("po33-kit", [{ version: 2 }]);
    };
    expect(typeChecksOnly).toBeTypeOf("function");
  });
});
