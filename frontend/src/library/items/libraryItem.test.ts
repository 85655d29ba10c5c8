import { afterEach, describe, expect, it, vi } from "vitest";
import { makeLibraryItem } from "./libraryItem";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("a new library item", () => {
  it.each([
    ["  Deep Kit  ", "Deep Kit"],
    ["", "Untitled"],
    [" \t ", "Untitled"],
  ])("named %j is called %j", (name, expected) => {
    expect(makeLibraryItem({ name, type: "kit", data: {} }).name).toBe(expected);
  });

  it("is made now, not a favourite, with its own tags and a random UUID", () => {
    vi.useFakeTimers({ now: 1_781_000_000_000 });
    const tags = ["Demo"];
    const item = makeLibraryItem({ name: "House Kit", type: "kit", data: { names: [] }, tags });
    tags.push("changed later");
    expect(item).toMatchObject({ name: "House Kit", type: "kit", tags: ["Demo"], favorite: false, createdAt: 1_781_000_000_000, modifiedAt: 1_781_000_000_000 });
    expect(item.id).toMatch(UUID);
    expect(makeLibraryItem({ name: "x", type: "voice", data: null }).id).not.toBe(item.id);
    expect(makeLibraryItem({ name: "x", type: "pattern", data: null }).tags).toEqual([]);
  });

  it("falls back to a time-and-random id where no UUID can be made", () => {
    vi.useFakeTimers({ now: 1_781_000_000_123 });
    vi.stubGlobal("crypto", {});
    expect(makeLibraryItem({ name: "x", type: "snapshot", data: null }).id).toMatch(/^id-1781000000123-[0-9a-z]+$/);
  });
});
