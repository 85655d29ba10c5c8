import { describe, expect, it } from "vitest";
import { WriteChains } from "./writeChains";

function deferred() {
  let release!: () => void;
  const promise = new Promise<void>((resolve) => (release = resolve));
  return { promise, release };
}

describe("write chains", () => {
  it("never lets a later write of a chain overtake a slow earlier one", async () => {
    const chains = new WriteChains();
    const slow = deferred();
    const order: string[] = [];
    const first = chains.run("library", async () => {
      order.push("first started");
      await slow.promise;
      order.push("first done");
    });
    const second = chains.run("library", async () => {
      order.push("second ran");
    });
    await Promise.resolve();
    await Promise.resolve();
    expect(order).toEqual(["first started"]);
    slow.release();
    await Promise.all([first, second]);
    expect(order).toEqual(["first started", "first done", "second ran"]);
  });

  it("rejects a failed write for its own caller and still runs the next", async () => {
    const chains = new WriteChains();
    const failed = chains.run("session", async () => {
      throw new Error("disk full");
    });
    const next = chains.run("session", async () => "landed");
    await expect(failed).rejects.toThrow("disk full");
    await expect(next).resolves.toBe("landed");
  });

  it("lets other chains run past a slow one, and waits for all of them when asked", async () => {
    const chains = new WriteChains();
    const slow = deferred();
    let slowDone = false;
    void chains.run("library", () => slow.promise.then(() => (slowDone = true)));
    await expect(chains.run("session", async () => "not held up")).resolves.toBe("not held up");
    const all = chains.allSettled();
    slow.release();
    await all;
    expect(slowDone).toBe(true);
  });
});
