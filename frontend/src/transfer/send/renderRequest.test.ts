import { describe, expect, it } from "vitest";
import { withPattern, withView } from "../../studio/actions/edit";
import { factoryDocument, factoryView, patternOfHits } from "../../studio/model/factory";
import { emptyPattern } from "../../studio/model/snapshot";
import type { Pattern, StudioState } from "../../studio/model/types";
import { BACKUP_RESTORE_NOTE, libraryItemRequest, studioKitRequest, studioPatternRequest, studioSoundRequest } from "./renderRequest";
import { itemExportFileName } from "./fileNames";
import { pcmOfReply, renderTransfer } from "./renderTransfer";

const studio = (): StudioState => ({ doc: factoryDocument(), view: { ...factoryView(), morph: 0.25, selected: 4, patternNumber: 3 } });

/** Lane 1 (sounds 1, 5, …): sound 5 on step 2 with a locked morph and fill 3, sound 1 on step 0 waiting under 5 on step 7. */
function lockedPattern(): Pattern {
  const base = emptyPattern();
  const lanes = base.lanes.map((lane) => [...lane]);
  lanes[0][2] = { instrument: 5, fill: 3, morph: 0.75 };
  lanes[0][7] = { instrument: 5, fill: 1, morph: null, stack: [1] };
  lanes[1][0] = { instrument: 2, fill: 1, morph: null };
  return { lanes, accents: base.accents.map((_, i) => i === 7), tempo: 96 };
}

describe("Studio requests", () => {
  it("sends the kit with every sound at the Studio morph", () => {
    const request = studioKitRequest(studio());
    expect(request).toMatchObject({ kind: "kit", what: "Kit", command: "po32_render_kit", fileName: "po32-kit.wav" });
    const instruments = request.args.instruments as { instrument: number; morph: number }[];
    expect(instruments.map((i) => i.instrument)).toEqual([...Array(16).keys()].map((i) => i + 1));
    expect(new Set(instruments.map((i) => i.morph))).toEqual(new Set([0.25]));
    expect(request.args.sampleRate).toBe(44100);
  });

  it("sends the selected sound under its number", () => {
    const state = studio();
    const request = studioSoundRequest(state);
    expect(request).toMatchObject({ kind: "sound", what: "Sound 5", command: "po32_render_instrument", fileName: "po32-inst-5.wav" });
    expect(request.args).toMatchObject({ instrument: 5, left: state.doc.kit[4].left, right: state.doc.kit[4].right, morph: 0.25 });
  });

  it("sends the pattern lane by lane, playing sounds only, morphs only where locked", () => {
    const state = withPattern(studio(), 2, lockedPattern());
    const request = studioPatternRequest({ ...state, doc: { ...state.doc, swing: 6 } });
    expect(request).toMatchObject({ kind: "pattern", what: "Pattern 3", command: "po32_render_pattern", fileName: "po32-pattern-3.wav" });
    expect(request.args).toMatchObject({ patternNumber: 2, tempo: 96, swingTimes12: 6, morph: 0.25 });
    expect(request.args.steps).toEqual([
      { step: 2, instrument: 5, fillRate: 3, accent: false, morph: 0.75 },
      { step: 7, instrument: 5, fillRate: 1, accent: true },
      { step: 0, instrument: 2, fillRate: 1, accent: false },
    ]);
  });

  it("plays a pattern without its own tempo at the base tempo", () => {
    const { tempo: _, ...untimed } = lockedPattern();
    const state = withPattern(studio(), 2, untimed);
    expect(studioPatternRequest(state).args.tempo).toBe(state.doc.baseTempo);
  });

  it("refuses an empty pattern, accents or not", () => {
    const accented = { ...emptyPattern(), accents: emptyPattern().accents.map(() => true) };
    for (const pattern of [emptyPattern(), accented]) {
      const state = withView(withPattern(studio(), 11, pattern), { patternNumber: 12 });
      expect(() => studioPatternRequest(state)).toThrow("Pattern 12 is empty. Turn some steps on first.");
    }
  });
});

const params = factoryDocument().kit[0].left;

function backup(patterns: { patternNumber: number; tempo?: number }[], extra: Record<string, unknown> = {}) {
  const hit = patternOfHits([[1, [1, 5]]], [1], 0);
  return {
    id: "b1",
    name: "Sunday Set",
    type: "snapshot",
    data: {
      version: 1,
      instruments: [{ instrument: 3, left: params, right: params, morph: 1.7 }],
      names: [],
      patterns: patterns.map(({ patternNumber, tempo }) => ({ patternNumber, lanes: hit.lanes, accents: hit.accents, ...(tempo === undefined ? {} : { tempo }) })),
      tempo: 110,
      swing: 4.6,
      ...extra,
    },
  };
}

describe("Library item requests", () => {
  it("sends a kit item with each sound's stored morph, clamped, 0 when missing", () => {
    const item = { id: "k1", name: "Dusty Kit!", type: "kit", data: { instruments: [{ instrument: 2, left: params, right: params, morph: -3 }, { instrument: 9, left: params, right: params, morph: 0.4 }] } };
    const request = libraryItemRequest(item, 1);
    const morphs = (request.args.instruments as { morph: number }[]).map((i) => i.morph);
    expect(morphs[1]).toBe(0);
    expect(morphs[8]).toBe(0.4);
    expect(morphs[0]).toBe(0);
    expect(request).toMatchObject({ kind: "kit", what: "Dusty Kit!", itemId: "k1", fileName: "po32-kit-dusty-kit-.wav" });
  });

  it("sends a sound item into the Studio's selected sound number", () => {
    const item = { id: "v1", name: "Big Kick", type: "voice", data: { left: params, right: params, morph: 0.6 } };
    const request = libraryItemRequest(item, 7);
    expect(request.args).toMatchObject({ instrument: 7, morph: 0.6, left: params });
    expect(request.fileName).toBe("po32-voice-big-kick-sound-7.wav");
  });

  it("refuses a pattern item", () => {
    expect(() => libraryItemRequest({ id: "p1", name: "Groove", type: "pattern", data: {} }, 1)).toThrow(/can't be sent/);
  });

  it("sends a backup's non-empty patterns, rounded swing and chain", () => {
    const request = libraryItemRequest(backup([{ patternNumber: 4, tempo: 90 }, { patternNumber: 0, tempo: 90 }], { patternChain: [4, 0, 4] }), 1);
    expect(request).toMatchObject({ kind: "backup", command: "po32_render_snapshot", fileName: "po32-backup-sunday-set.wav" });
    expect(request.args).toMatchObject({ tempo: 90, swingTimes12: 5, patternChain: [4, 0, 4] });
    expect((request.args.patterns as { patternNumber: number }[]).map((p) => p.patternNumber)).toEqual([0, 4]);
    expect((request.args.instruments as { morph: number }[])[2].morph).toBe(1);
    expect(request.notes).toEqual([BACKUP_RESTORE_NOTE]);
  });

  it.each([
    { name: "first chain pattern's tempo", patterns: [{ patternNumber: 1, tempo: 100 }, { patternNumber: 6, tempo: 150 }], chain: [6, 1], tempo: 150 },
    { name: "first non-empty pattern without a chain", patterns: [{ patternNumber: 6, tempo: 150 }, { patternNumber: 1, tempo: 100 }], chain: undefined, tempo: 100 },
    { name: "the backup's tempo when that pattern has none", patterns: [{ patternNumber: 2 }], chain: undefined, tempo: 110 },
  ])("takes the $name", ({ patterns, chain, tempo }) => {
    const request = libraryItemRequest(backup(patterns, chain ? { patternChain: chain } : {}), 1);
    expect(request.args.tempo).toBe(tempo);
    expect(request.args.patternChain ?? null).toEqual(chain ?? null);
  });

  it("falls back to 120 when the backup has no tempo at all", () => {
    const request = libraryItemRequest(backup([{ patternNumber: 2 }], { tempo: "fast" }), 1);
    expect(request.args.tempo).toBe(120);
  });

  it.each([
    { first: 120, other: 124, advice: "Press bpm until your PO-32 shows DISCO (120)" },
    { first: 125, other: 124, advice: "Hold bpm and turn B to 125 BPM" },
    { first: 80, other: 81, advice: "Press bpm until your PO-32 shows HIP HOP (80)" },
    { first: 140, other: 81, advice: "Press bpm until your PO-32 shows TENCHO (140)" },
  ])("notes one tempo for $first and $other BPM", ({ first, other, advice }) => {
    const request = libraryItemRequest(backup([{ patternNumber: 0, tempo: first }, { patternNumber: 1, tempo: other }], { patternChain: [0, 1] }), 1);
    expect(request.notes[0]).toBe(`Your PO-32 plays every pattern at one tempo. ${advice}.`);
  });

  it("has no tempo note when the patterns agree", () => {
    const request = libraryItemRequest(backup([{ patternNumber: 0, tempo: 120 }, { patternNumber: 1, tempo: 120 }]), 1);
    expect(request.notes).toEqual([BACKUP_RESTORE_NOTE]);
  });
});

describe("export file names", () => {
  it.each([
    { type: "kit" as const, name: "My Kit / Vol. 2", sound: null, file: "po32-kit-my-kit-vol.-2.wav" },
    { type: "voice" as const, name: "Snare__A", sound: 3, file: "po32-voice-snare__a-sound-3.wav" },
    { type: "backup" as const, name: "", sound: null, file: "po32-backup-backup.wav" },
    { type: "kit" as const, name: "Ünïcode Kït", sound: null, file: "po32-kit-ünïcode-kït.wav" },
  ])("$name → $file", ({ type, name, sound, file }) => {
    expect(itemExportFileName(type, name, sound)).toBe(file);
  });
});

describe("render replies", () => {
  it("reads little-endian floats", () => {
    const bytes = new Uint8Array(8);
    new DataView(bytes.buffer).setFloat32(0, -0.5, true);
    new DataView(bytes.buffer).setFloat32(4, 0.25, true);
    expect([...pcmOfReply("po32_render_kit", bytes)]).toEqual([-0.5, 0.25]);
  });

  it("rejects a reply of 10 bytes", async () => {
    const request = studioKitRequest(studio());
    await expect(renderTransfer(request, async () => new Uint8Array(10))).rejects.toThrow("po32_render_kit: PCM byte length 10 is not a multiple of 4");
  });

  it("reads a reply that starts inside a larger buffer", () => {
    const buffer = new Uint8Array(9);
    new DataView(buffer.buffer).setFloat32(1, 0.5, true);
    expect([...pcmOfReply("x", buffer.subarray(1, 5))]).toEqual([0.5]);
  });
});
