import { describe, expect, it } from "vitest";
import { markSplashClosed, splashClosedAt, whenSplashClosed } from "./splashClosed";

describe("the splash's end", () => {
  it("wakes a page that was ready behind the splash, and keeps the first mark", async () => {
    expect(splashClosedAt()).toBeUndefined();
    let woken: number | undefined;
    const waiting = whenSplashClosed().then((at) => (woken = at));
    await Promise.resolve();
    expect(woken).toBeUndefined();

    markSplashClosed();
    const first = splashClosedAt();
    await waiting;
    expect(woken).toBe(first);

    markSplashClosed();
    expect(performance.getEntriesByName("splash-closed")).toHaveLength(1);
    await expect(whenSplashClosed()).resolves.toBe(first);
  });
});
