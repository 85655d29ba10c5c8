import { describe, expect, it } from "vitest";
import { factoryDocument, factoryView } from "../../studio/model/factory";
import type { SaveKind } from "../../studio/saveToLibrary";
import { currentItem, savedMessage } from "./saveCurrent";

const STUDIO = { doc: factoryDocument(), view: { ...factoryView(), selected: 2, patternNumber: 3 } };
const DAY = new Date(2026, 11, 15, 9, 5);

describe("saving the current Studio", () => {
  it.each<[SaveKind, string, string]>([
    ["kit", "", "Kit 15 Dec 2026"],
    ["voice", " ", "Sound 15 Dec 2026"],
    ["pattern", "", "Pattern 15 Dec 2026"],
    ["snapshot", "", "Backup 15 Dec 2026"],
    ["kit", "  Night Kit ", "Night Kit"],
  ])("a %s named %j is called %j", (kind, typed, name) => {
    const item = currentItem(STUDIO, kind, typed, DAY);
    expect(item).toMatchObject({ name, type: kind });
  });

  it("a sound keeps the sound selected in the Studio", () => {
    const item = currentItem(STUDIO, "voice", "", DAY);
    expect(item.data).toMatchObject({ left: STUDIO.doc.kit[2].left, right: STUDIO.doc.kit[2].right, morph: 0 });
  });

  it.each<[SaveKind, string]>([
    ["kit", "Saved kit “Night”."],
    ["voice", "Saved sound “Night”."],
    ["pattern", "Saved pattern “Night”."],
    ["snapshot", "Saved backup “Night”."],
  ])("confirms a %s as %j", (kind, message) => expect(savedMessage(kind, "Night")).toBe(message));
});
