import { trackWrite } from "../shell/errorScreen/pendingWrites";
import { ObjectDatabase } from "./objectDatabase";

// The app's one object database. Every write is tracked so that a full reload waits for it.

const database = new ObjectDatabase(() => (typeof indexedDB === "undefined" ? undefined : indexedDB), trackWrite);

export const openDatabase = database.open.bind(database);
export const get = database.get.bind(database);
export const getAll = database.getAll.bind(database);
export const put = database.put.bind(database);
export const putMany = database.putMany.bind(database);
export const remove = database.remove.bind(database);
export const pendingWrites = database.pendingWrites.bind(database);

export { withDatabaseLock } from "./databaseLock";
export { ObjectDatabase, type KeyArgument, type ManyRecords } from "./objectDatabase";
export { StorageError } from "./storageError";
export { DATABASE_NAME, DATABASE_VERSION, STORE_NAMES, type InlineKeyStore, type OutOfLineKeyStore, type StoreName } from "./stores";
