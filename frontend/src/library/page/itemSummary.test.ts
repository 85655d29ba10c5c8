import { describe, expect, it } from "vitest";
import { summaryOf } from "./itemSummary";

describe("an item's summary", () => {
  it("keeps what the list shows and nothing of the data", () => {
    const record = { id: "k1", name: "Kit", type: "kit", tags: ["Demo"], favorite: true, createdAt: 1, modifiedAt: 2, data: { instruments: [] } };
    expect(summaryOf(record)).toEqual({ id: "k1", name: "Kit", type: "kit", tags: ["Demo"], favorite: true, createdAt: 1, modifiedAt: 2 });
  });

  it.each([
    ["no id", { name: "x", type: "kit" }],
    ["an empty id", { id: "", type: "kit" }],
    ["an unknown type", { id: "a", type: "sample" }],
    ["a deletion mark of an older version", { id: "a", type: "kit", deletedAt: 1700000000000 }],
    ["not an object", "kit"],
  ])("is none for a record with %s", (_, record) => expect(summaryOf(record)).toBeNull());

  it("gives older records what a new item would have", () => {
    expect(summaryOf({ id: "p", type: "pattern", name: "  ", tags: ["a", 3, " "], favorite: "yes", modifiedAt: 9 })).toEqual({
      id: "p",
      name: "Untitled",
      type: "pattern",
      tags: ["a"],
      favorite: false,
      createdAt: 9,
      modifiedAt: 9,
    });
  });
});
