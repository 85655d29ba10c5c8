import { describe, expect, it } from "vitest";
import type { Listing } from "./listingRecord";
import { LibraryIndex, type IndexStorage } from "./libraryIndex";

const record = (id: string, name = id, extra: Record<string, unknown> = {}) => ({ id, name, type: "kit", tags: [], favorite: false, createdAt: 1, modifiedAt: 1, data: {}, ...extra });
const summary = (id: string, name = id) => ({ id, name, type: "kit" as const, tags: [], favorite: false, createdAt: 1, modifiedAt: 1 });

interface FakeStorage extends IndexStorage {
  listing: Listing | null;
  readIds: string[];
  beforeIds: () => Promise<void>;
}

/** A store of records and a stored listing, noting every record read. */
function fakeStorage(records: Record<string, unknown>[], listing: Listing | null = null): FakeStorage {
  const store = new Map(records.map((r) => [r.id as string, r]));
  const io: FakeStorage = {
    listing,
    readIds: [],
    beforeIds: async () => {},
    readListing: async () => io.listing,
    writeListing: async (next) => void (io.listing = next),
    storedIds: async () => {
      await io.beforeIds();
      return [...store.keys()];
    },
    readRecords: async (ids, onBatch) => {
      io.readIds.push(...ids);
      onBatch(ids.map((id) => store.get(id)).filter((r) => r !== undefined));
    },
  };
  return io;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 5));
const names = (index: LibraryIndex) => index.getSnapshot().items.map((i) => i.summary.name).sort();

describe("the library list's index", () => {
  it("reads every record on a first look, keeps deleted ones hidden, and stores the listing", async () => {
    const io = fakeStorage([record("a"), record("b"), record("old", "Old", { deletedAt: 5 })]);
    const index = new LibraryIndex(io);
    await index.open();
    expect(names(index)).toEqual(["a", "b"]);
    await settle();
    expect(io.listing?.items.map((s) => s.id).sort()).toEqual(["a", "b"]);
    expect(io.listing?.hidden).toEqual(["old"]);
  });

  it("shows the stored listing and reads only what it lacks", async () => {
    const io = fakeStorage([record("a", "Stored name"), record("n", "New")], { items: [summary("a", "Listed name"), summary("gone")], hidden: [] });
    const index = new LibraryIndex(io);
    await index.open();
    expect(io.readIds).toEqual(["n"]);
    expect(names(index)).toEqual(["Listed name", "New"]);
  });

  it("shows the stored listing as it is when the store holds the same ids", async () => {
    const io = fakeStorage([record("a", "Stored name")], { items: [summary("a", "Listed name")], hidden: [] });
    const index = new LibraryIndex(io);
    await index.open();
    expect(io.readIds).toEqual([]);
    expect(names(index)).toEqual(["Listed name"]);
  });

  it("never reads a hidden record again", async () => {
    const io = fakeStorage([record("old", "Old", { deletedAt: 5 })]);
    const index = new LibraryIndex(io);
    await index.open();
    await index.refresh();
    expect(io.readIds).toEqual(["old"]);
  });

  it("keeps its own changes made while the store's ids were read", async () => {
    const io = fakeStorage([record("a")]);
    const index = new LibraryIndex(io);
    await index.open();
    // The ids come back from before the page saved "n" and removed "a".
    io.beforeIds = async () => {
      index.put(record("n", "Saved meanwhile"));
      index.drop("a");
    };
    await index.refresh();
    expect(names(index)).toEqual(["Saved meanwhile"]);
    expect(io.readIds).toEqual(["a"]);
  });

  it("counts as checked only once the store itself has been looked at", async () => {
    const io = fakeStorage([record("a")]);
    const index = new LibraryIndex(io);
    await index.warm();
    expect(index.getSnapshot()).toMatchObject({ state: "ready", checked: false, items: [] });
    await index.open();
    expect(index.getSnapshot().checked).toBe(true);
    expect(names(index)).toEqual(["a"]);
  });

  it("says the library can't be read only when it has nothing to show", async () => {
    const io = fakeStorage([]);
    io.storedIds = async () => Promise.reject(new Error("blocked"));
    const index = new LibraryIndex(io);
    await expect(index.open()).rejects.toThrow("blocked");
    expect(index.getSnapshot().state).toBe("failed");
    index.put(record("a"));
    await expect(index.refresh()).rejects.toThrow("blocked");
    expect(index.getSnapshot().state).toBe("ready");
  });
});
