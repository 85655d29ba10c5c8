// The web view's persistent key-value storage, read and written so that a missing, blocked or
// full storage never breaks the app: reads give null, writes are dropped (the choice then lasts
// until the app closes, held by the caller's state).

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

function defaultStorage(): KeyValueStorage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

let backing: KeyValueStorage | null | undefined;

function storage(): KeyValueStorage | null {
  if (backing === undefined) backing = defaultStorage();
  return backing;
}

/** Replaces the storage (tests). Passing undefined returns to the web view's own. */
export function useStorage(next: KeyValueStorage | null | undefined): void {
  backing = next;
}

/** The stored text of `key`, or null when missing or unreadable. */
export function readKey(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores `value` under `key`; failures are ignored. */
export function writeKey(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    /* storage full or blocked: the in-memory state carries the choice */
  }
}

/** Removes `key`; failures are ignored. */
export function removeKey(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    /* nothing to do */
  }
}

/** The stored JSON of `key` parsed, or null when missing or not JSON. */
export function readJson(key: string): unknown {
  const text = readKey(key);
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

export function writeJson(key: string, value: unknown): void {
  writeKey(key, JSON.stringify(value));
}
