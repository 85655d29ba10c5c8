import { UserFacingError } from "../../shell/actions/userFacingError";
import { storedMorph } from "../../library/actions/itemSounds";
import { currentTempo } from "../../studio/actions/patterns";
import { isPatternEmpty, loadKit, loadSnapshot } from "../../studio/model/snapshot";
import { type Pattern, type Sound, type StudioState } from "../../studio/model/types";
import { exportFileName, itemExportFileName } from "./fileNames";

// What goes to the device for each thing the user can send, as the render command and its
// arguments. The device takes every sound with one morph position, so the Studio's own morph
// travels with its kit and sound; library items carry the morph they were saved with.

/** Transfers are always rendered at this rate; the device listens for nothing else. */
export const TRANSFER_SAMPLE_RATE = 44100;

export type SendKind = "kit" | "sound" | "pattern" | "backup";

export interface RenderRequest {
  readonly kind: SendKind;
  /** "Kit", "Sound {n}", "Pattern {n}" or a library item's name. */
  readonly what: string;
  readonly command: string;
  readonly args: Readonly<Record<string, unknown>>;
  readonly fileName: string;
  /** Set when the request comes from a library item. */
  readonly itemId?: string;
  /** Things the user must know before playing it (one-tempo note, untested restore). */
  readonly notes: readonly string[];
}

interface RenderStep {
  step: number;
  instrument: number;
  fillRate: number;
  accent: boolean;
  morph?: number;
}

interface RenderInstrument {
  instrument: number;
  left: Sound["left"];
  right: Sound["right"];
  morph: number | null;
}

const withMorph = (sound: Sound, morph: number): RenderInstrument => ({ instrument: sound.instrument, left: sound.left, right: sound.right, morph });

/** Every cell that holds a sound, lane by lane and step by step; waiting sounds stay behind. */
export function patternSteps(pattern: Pattern): RenderStep[] {
  const steps: RenderStep[] = [];
  pattern.lanes.forEach((lane) =>
    lane.forEach((cell, step) => {
      if (cell.instrument === 0) return;
      steps.push({
        step,
        instrument: cell.instrument,
        fillRate: cell.fill,
        accent: pattern.accents[step] === true,
        ...(cell.morph === null ? {} : { morph: cell.morph }),
      });
    }),
  );
  return steps;
}

export function studioKitRequest(state: StudioState): RenderRequest {
  return {
    kind: "kit",
    what: "Kit",
    command: "po32_render_kit",
    args: { instruments: state.doc.kit.map((sound) => withMorph(sound, state.view.morph)), sampleRate: TRANSFER_SAMPLE_RATE },
    fileName: exportFileName("kit", null),
    notes: [],
  };
}

export function studioSoundRequest(state: StudioState): RenderRequest {
  const sound = state.doc.kit[state.view.selected];
  return {
    kind: "sound",
    what: `Sound ${sound.instrument}`,
    command: "po32_render_instrument",
    args: { ...withMorph(sound, state.view.morph), sampleRate: TRANSFER_SAMPLE_RATE },
    fileName: exportFileName("sound", sound.instrument),
    notes: [],
  };
}

/** The current pattern; an empty one is refused with a text the user can act on. */
export function studioPatternRequest(state: StudioState): RenderRequest {
  const number = state.view.patternNumber;
  const steps = patternSteps(state.doc.patterns[number - 1]);
  if (steps.length === 0) throw new UserFacingError(`Pattern ${number} is empty. Turn some steps on first.`);
  return {
    kind: "pattern",
    what: `Pattern ${number}`,
    command: "po32_render_pattern",
    args: {
      steps,
      patternNumber: number - 1,
      tempo: currentTempo(state),
      swingTimes12: state.doc.swing,
      morph: state.view.morph,
      sampleRate: TRANSFER_SAMPLE_RATE,
    },
    fileName: exportFileName("pattern", number),
    notes: [],
  };
}

/** A library item as the pages pass it around. */
export interface SendableItem {
  readonly id: string;
  readonly name: string;
  readonly type: string;
  readonly data: unknown;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

/** The kit's 16 sounds, each with the morph stored beside it. */
function itemInstruments(rawInstruments: unknown): RenderInstrument[] {
  const entries = Array.isArray(rawInstruments) ? rawInstruments.filter(isRecord) : [];
  return loadKit(rawInstruments).map((sound) => withMorph(sound, storedMorph(entries.find((e) => e.instrument === sound.instrument)?.morph)));
}

/** The device's preset tempos, reached by pressing bpm. */
const PRESET_TEMPOS: Readonly<Record<number, string>> = { 80: "HIP HOP", 120: "DISCO", 140: "TENCHO" };

/** How the user sets the device to `tempo`. */
export function tempoAdvice(tempo: number): string {
  const preset = PRESET_TEMPOS[tempo];
  return preset ? `Press bpm until your PO-32 shows ${preset} (${tempo})` : `Hold bpm and turn B to ${tempo} BPM`;
}

export const BACKUP_RESTORE_NOTE = "I haven’t tested restoring a backup on hardware yet, and effects written on the device may not come back.";

function backupRequest(item: SendableItem): RenderRequest {
  const doc = loadSnapshot(item.data);
  if (!doc) throw new UserFacingError(`“${item.name}” holds no backup I can read.`);
  const raw = isRecord(item.data) ? item.data : {};
  const filled = doc.patterns.map((pattern, index) => ({ pattern, index })).filter(({ pattern }) => !isPatternEmpty(pattern));
  const ownTempo = (index: number) => doc.patterns[index].tempo;
  const lead = doc.chain.length > 0 ? doc.chain[0] - 1 : filled[0]?.index;
  // loadSnapshot already gives a backup without a readable tempo the default one.
  const tempo = (lead === undefined ? undefined : ownTempo(lead)) ?? doc.baseTempo;
  const mixed = filled.some(({ pattern }) => (pattern.tempo ?? doc.baseTempo) !== tempo);
  return {
    kind: "backup",
    what: item.name,
    command: "po32_render_snapshot",
    args: {
      instruments: itemInstruments(raw.instruments),
      patterns: filled.map(({ pattern, index }) => ({ patternNumber: index, steps: patternSteps(pattern) })),
      tempo,
      swingTimes12: Math.round(doc.swing),
      patternChain: doc.chain.length > 0 ? doc.chain.map((n) => n - 1) : null,
      sampleRate: TRANSFER_SAMPLE_RATE,
    },
    fileName: itemExportFileName("backup", item.name, null),
    itemId: item.id,
    notes: [...(mixed ? [`Your PO-32 plays every pattern at one tempo. ${tempoAdvice(tempo)}.`] : []), BACKUP_RESTORE_NOTE],
  };
}

export const PATTERN_ITEM_REFUSAL = "Patterns can't be sent from the Library. Load it in the Studio and send it from there.";

/** The kind of transfer a library item type becomes; null for a pattern, which cannot be sent. */
export function itemSendKind(type: string): SendKind | null {
  return type === "kit" ? "kit" : type === "voice" ? "sound" : type === "snapshot" ? "backup" : null;
}

/**
 * A library item's transfer: a kit, a sound (into the Studio's selected sound number `soundNumber`)
 * or a backup. Patterns travel only from the Studio, where they have a number on the device.
 */
export function libraryItemRequest(item: SendableItem, soundNumber: number): RenderRequest {
  const data = isRecord(item.data) ? item.data : {};
  switch (item.type) {
    case "kit":
      return {
        kind: "kit",
        what: item.name,
        command: "po32_render_kit",
        args: { instruments: itemInstruments(data.instruments), sampleRate: TRANSFER_SAMPLE_RATE },
        fileName: itemExportFileName("kit", item.name, null),
        itemId: item.id,
        notes: [],
      };
    case "voice": {
      const sound = loadKit([{ instrument: soundNumber, left: data.left, right: data.right }])[soundNumber - 1];
      return {
        kind: "sound",
        what: item.name,
        command: "po32_render_instrument",
        args: { ...withMorph(sound, storedMorph(data.morph)), sampleRate: TRANSFER_SAMPLE_RATE },
        fileName: itemExportFileName("voice", item.name, soundNumber),
        itemId: item.id,
        notes: [],
      };
    }
    case "snapshot":
      return backupRequest(item);
    default:
      throw new UserFacingError(PATTERN_ITEM_REFUSAL);
  }
}
