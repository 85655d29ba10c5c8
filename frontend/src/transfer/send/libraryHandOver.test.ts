import { beforeEach, describe, expect, it, vi } from "vitest";

const stored = new Map<string, unknown>();
vi.mock("../../storage", () => ({ get: async (_store: string, id: string) => stored.get(id) }));

const { clearHandOver, deletedText, handOverTitle, libraryHandOver, sendLibraryItem } = await import("./libraryHandOver");

describe("handing a library item to the Transfer page", () => {
  beforeEach(() => {
    stored.clear();
    clearHandOver();
  });

  it.each([
    { type: "kit", title: "From the Library: Dusty (Kit)" },
    { type: "voice", title: "From the Library: Dusty (Sound)" },
    { type: "snapshot", title: "From the Library: Dusty (Backup)" },
  ])("offers a $type item as “$title”", async ({ type, title }) => {
    stored.set("a", { id: "a", name: "Dusty", type, data: {} });
    await sendLibraryItem("a");
    const handOver = libraryHandOver.getSnapshot();
    expect(handOver.kind === "item" && handOverTitle(handOver)).toBe(title);
  });

  it("says an item deleted before the hand-over was deleted", async () => {
    await sendLibraryItem("gone", "Dusty");
    expect(libraryHandOver.getSnapshot()).toEqual({ kind: "deleted", id: "gone", name: "Dusty" });
    expect(deletedText("Dusty")).toBe("“Dusty” was deleted, so it can’t be sent. Restore it from the Recycle Bin to send it again.");
  });

  it("Send Something Else goes back to the Studio's things", async () => {
    stored.set("a", { id: "a", name: "Dusty", type: "kit", data: {} });
    await sendLibraryItem("a");
    clearHandOver();
    expect(libraryHandOver.getSnapshot().kind).toBe("none");
  });
});
