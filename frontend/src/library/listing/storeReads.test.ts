import "fake-indexeddb/auto";
import { describe, expect, it } from "vitest";
import { putMany } from "../../storage";
import { readRecords, storedIds } from "./storeReads";

describe("reading the library store a few records at a time", () => {
  it("finds every id and reads each record once, leaving out ids gone meanwhile", async () => {
    const records = Array.from({ length: 30 }, (_, i) => ({ id: `kit-${String(i).padStart(2, "0")}`, name: `Kit ${i}` }));
    void putMany("library", records);
    const ids = await storedIds();
    expect(ids).toEqual(records.map((r) => r.id));

    const read: unknown[] = [];
    let batches = 0;
    await readRecords([...ids, "gone"], (batch) => {
      batches++;
      read.push(...batch);
    });
    expect(read).toEqual(records);
    expect(batches).toBeGreaterThan(1);
  });
});
