import "fake-indexeddb/auto";
import { describe, expect, it } from "vitest";
import { waitForPendingWrites } from "../shell/errorScreen/pendingWrites";
import { get, put } from ".";

describe("the app's object database", () => {
  it("holds a reload back until a write in flight has landed", async () => {
    let landed = false;
    void put("library", { id: "kept", name: "Kit" }).then(() => (landed = true));
    await waitForPendingWrites(1000);
    expect(landed).toBe(true);
    expect(await get("library", "kept")).toEqual({ id: "kept", name: "Kit" });
  });
});
