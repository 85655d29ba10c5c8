import { beforeEach, describe, expect, it, vi } from "vitest";
import { FRIENDLY_MESSAGES } from "../shell/actions/friendlyMessages";
import { clearStatus, statusLine } from "../shell/status";
import { MAX_IMPORT_BYTES, WHOLE_PRESET_MESSAGE } from "./import/microtonic";
import { importDrumFile, importDrumText, loadPresetFile } from "./microtonicImport";
import { factoryDocument, factoryView } from "./model/factory";
import { StudioStore } from "./state/studioStore";

// The back end's parser stands in as a function that reads the "Level" line of a drum and
// rejects a text without one, as the real parser rejects a text with no key it knows.
function fakeParser() {
  return vi.fn(async (text: string) => {
    const level = /^\s*Level: (.*)$/m.exec(text);
    if (!level) throw new Error("mtdrum parse failed (status -5)");
    return { level: Number(level[1]) };
  });
}

const drum = (name: string, level: number) => `Name: "${name}"\nLevel: ${level}`;
const unreadable = (name: string) => `Name: "${name}"\nFoo: 1`;
const presetOf = (drums: readonly string[]) => `MicrotonicPresetV3: {\n${drums.join("\n")}\n}`;

function studio(selected: number, morph: number) {
  return new StudioStore({ doc: factoryDocument(), view: { ...factoryView(), selected, morph } });
}

function fileOf(text: string) {
  return { size: new TextEncoder().encode(text).byteLength, text: vi.fn(async () => text) };
}

/** Every text the status line shows while `run` goes. */
async function statusesOf(run: () => Promise<unknown>): Promise<string[]> {
  const seen: string[] = [];
  const off = statusLine.subscribe(() => seen.push(statusLine.getSnapshot()));
  try {
    await run();
  } finally {
    off();
  }
  return seen;
}

beforeEach(() => clearStatus());

describe("importing one Microtonic drum", () => {
  it.each([
    { how: "pasted text with a name", fromFile: false, morph: 0.7, text: 'Name = "Big Kick"\nLevel = 0.25', end: "right", name: "Big Kick", label: "Import .mtdrum into sound 3 B" },
    { how: "a file without a name", fromFile: true, morph: 0.49, text: "Level: 0.25", end: "left", name: "Snare", label: "Import .mtdrum file into sound 3 A" },
  ] as const)("puts $how into the edited end as one undo step", async ({ fromFile, morph, text, end, name, label }) => {
    const store = studio(2, morph);
    const before = store.getState().doc;
    const parse = fakeParser();
    const statuses = await statusesOf(() => (fromFile ? importDrumFile(store, fileOf(text), parse) : importDrumText(store, text, parse)));

    expect(statuses).toEqual([`${label}...`, `${label} done.`]);
    const sound = store.getState().doc.kit[2];
    const other = end === "left" ? "right" : "left";
    expect(sound[end].level).toBe(0.25);
    expect(sound[end].oscFreq).toBe(0.18);
    expect(sound[other]).toBe(before.kit[2][other]);
    expect(store.getState().doc.voiceNames[2]).toBe(name);
    store.undo();
    expect(store.getState().doc).toBe(before);
  });

  const tooLarge = "x".repeat(MAX_IMPORT_BYTES - 1) + "é";
  it.each([
    { case: "a pasted text over 1 MiB", text: tooLarge, status: FRIENDLY_MESSAGES.mtdrumImport, parses: 0 },
    { case: "a text holding two drums", text: `${drum("Kick", 0.5)}\n${drum("Snare", 0.5)}`, status: WHOLE_PRESET_MESSAGE, parses: 0 },
    { case: "a text the parser refuses", text: unreadable("Kick"), status: FRIENDLY_MESSAGES.mtdrumImport, parses: 1 },
  ])("leaves the sound alone for $case", async ({ text, status, parses }) => {
    const store = studio(0, 0);
    const before = store.getState().doc;
    const parse = fakeParser();
    await expect(importDrumText(store, text, parse)).resolves.toBe(false);
    expect(statusLine.getSnapshot()).toBe(status);
    expect(parse).toHaveBeenCalledTimes(parses);
    expect(store.getState().doc).toBe(before);
  });

  it("refuses a file over 1 MiB without reading it", async () => {
    const store = studio(0, 0);
    const file = { size: MAX_IMPORT_BYTES + 1, text: vi.fn(async () => "Level: 0.5") };
    await expect(importDrumFile(store, file, fakeParser())).resolves.toBe(false);
    expect(file.text).not.toHaveBeenCalled();
    expect(statusLine.getSnapshot()).toBe(FRIENDLY_MESSAGES.mtdrumImport);
  });
});

describe("loading a Microtonic preset into half the kit", () => {
  it("loads the first 8 of 12 drums into sounds 9 to 16 as one undo step", async () => {
    const store = studio(0, 0);
    const before = store.getState().doc;
    const names = Array.from({ length: 12 }, (_, i) => `Drum ${i + 1}`);
    const statuses = await statusesOf(() => loadPresetFile(store, fileOf(presetOf(names.map((n, i) => drum(n, i / 20)))), 8, fakeParser()));

    expect(statuses[statuses.length - 1]).toBe("Loaded 8 sounds into sounds 9 to 16. 4 more didn't fit.");
    const { kit, voiceNames } = store.getState().doc;
    expect(voiceNames.slice(8)).toEqual(names.slice(0, 8));
    expect(kit.slice(8).map((s) => [s.instrument, s.left.level, s.right.level])).toEqual(names.slice(0, 8).map((_, i) => [9 + i, i / 20, i / 20]));
    expect(kit.slice(0, 8)).toEqual(before.kit.slice(0, 8));
    store.undo();
    expect(store.getState().doc).toBe(before);
  });

  it.each([
    { offset: 0, status: "Loaded 14 sounds into sounds 1 to 14. Skipped 2 unreadable parts.", first: 0 },
    { offset: 8, status: "Loaded 8 sounds into sounds 9 to 16. 6 more didn't fit. Skipped 2 unreadable parts.", first: 8 },
  ] as const)("parses at most 16 parts, counting the unreadable ones, from offset $offset", async ({ offset, status, first }) => {
    const store = studio(0, 0);
    const parts = Array.from({ length: 18 }, (_, i) => (i === 0 || i === 5 ? unreadable(`Bad ${i}`) : drum(`Drum ${i}`, 0.5)));
    const parse = fakeParser();
    await loadPresetFile(store, fileOf(presetOf(parts)), offset, parse);
    expect(parse).toHaveBeenCalledTimes(16);
    expect(statusLine.getSnapshot()).toBe(status);
    expect(store.getState().doc.voiceNames.slice(first, first + 5)).toEqual(["Drum 1", "Drum 2", "Drum 3", "Drum 4", "Drum 6"]);
  });

  it.each([
    { case: "no part parses", file: fileOf(presetOf([unreadable("A"), unreadable("B")])), status: "No drum patches recognised in .mtpreset." },
    { case: "the file is over 1 MiB", file: { size: MAX_IMPORT_BYTES + 1, text: vi.fn(async () => drum("A", 0.5)) }, status: FRIENDLY_MESSAGES.mtpresetImport },
    { case: "the file can't be read", file: { size: 10, text: vi.fn(async () => Promise.reject(new Error("gone"))) }, status: FRIENDLY_MESSAGES.mtpresetImport },
  ])("changes nothing when $case", async ({ file, status }) => {
    const store = studio(0, 0);
    const before = store.getState().doc;
    await expect(loadPresetFile(store, file, 0, fakeParser())).resolves.toBe(false);
    expect(statusLine.getSnapshot()).toBe(status);
    expect(store.getState().doc).toBe(before);
    if (file.size > MAX_IMPORT_BYTES) expect(file.text).not.toHaveBeenCalled();
  });
});
