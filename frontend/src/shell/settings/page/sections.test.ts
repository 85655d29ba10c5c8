import { describe, expect, it } from "vitest";
import { sectionFromQuery } from "./sections";

describe("settings sections", () => {
  it.each([
    ["", null],
    ["?page=about", "about"],
    ["?page=nope", null],
    ["?tab=preferences", "preferences"],
    ["?tab=devices", "devices"],
    ["?tab=old-thing", "preferences"],
    ["?page=help&tab=devices", "help"],
  ])("%s opens %s", (search, section) => {
    expect(sectionFromQuery(search)).toBe(section);
  });
});
