import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

// Fresh modules for each test, so the once-only warning can be seen again.
async function freshLock() {
  const { sessionLog } = await import("../shell/log");
  const { withDatabaseLock } = await import("./databaseLock");
  return { sessionLog, withDatabaseLock };
}

describe("the database lock", () => {
  it("runs the work under the lock named after the database", async () => {
    const held: string[] = [];
    const locks = {
      request: async (name: string, work: () => Promise<unknown>) => {
        held.push(name);
        try {
          return await work();
        } finally {
          held.pop();
        }
      },
    };
    vi.stubGlobal("navigator", { locks });
    const { withDatabaseLock } = await freshLock();
    const seen = await withDatabaseLock(async () => [...held]);
    expect(seen).toEqual(["po-voltane"]);
    expect(held).toEqual([]);
  });

  it("runs the work directly where Web Locks are missing, and says so once", async () => {
    vi.stubGlobal("navigator", {});
    const { sessionLog, withDatabaseLock } = await freshLock();
    const warnings = () => sessionLog.list().filter((e) => e.level === "warn" && e.message.includes("no Web Locks")).length;
    const before = warnings();
    expect(await withDatabaseLock(async () => 1)).toBe(1);
    await expect(withDatabaseLock(async () => Promise.reject(new Error("seed failed")))).rejects.toThrow("seed failed");
    expect(warnings() - before).toBe(1);
  });
});
