import { afterEach, describe, expect, it } from "vitest";
import { useStorage } from "../../../shell/prefs/storage";
import { parseLocks, RANDOM_LOCKS_KEY, readLocks, storeLock } from "./randomLocks";

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  };
}

afterEach(() => useStorage(undefined));

describe("reading the randomise locks", () => {
  it.each([
    { stored: null, locks: [] },
    { stored: "Noise", locks: [] },
    { stored: '{"Noise":true}', locks: [] },
    { stored: '["Velocity","Oscillator"]', locks: ["Oscillator", "Velocity"] },
    { stored: '["Noise","Pitch",3,null,"Noise","mixing"]', locks: ["Noise"] },
  ])("reads $stored as $locks", ({ stored, locks }) => {
    expect(parseLocks(stored)).toEqual(locks);
  });
});

describe("storing the randomise locks", () => {
  it("keeps what was locked and unlocked for the next run", () => {
    const storage = memoryStorage({ [RANDOM_LOCKS_KEY]: '["Mixing"]' });
    useStorage(storage);
    let locks = readLocks();
    locks = storeLock(locks, "Oscillator", true);
    locks = storeLock(locks, "Mixing", false);
    expect(storage.items.get(RANDOM_LOCKS_KEY)).toBe('["Oscillator"]');
    expect(readLocks()).toEqual(["Oscillator"]);
  });

  it("still answers when the storage is blocked", () => {
    useStorage({ getItem: () => { throw new Error("blocked"); }, setItem: () => { throw new Error("blocked"); }, removeItem: () => undefined });
    expect(readLocks()).toEqual([]);
    expect(storeLock([], "Noise", true)).toEqual(["Noise"]);
  });
});
