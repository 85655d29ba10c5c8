// One slot of the PO-33 sample kit and the rules that hold for every slot: slots 1 to 8 play a
// sound across a scale, slots 9 to 16 play one slice per key.

export const SLOT_COUNT = 16;
export const FIRST_DRUM_SLOT = 9;
/** The most a drum slot is cut into. */
export const MAX_SLICES = 16;
/** The longest fade either end of a sound may have. */
export const MAX_FADE_MS = 2000;
/** Drum hits get a short fade-out so that a cut hit does not click. */
export const DRUM_FADE_OUT_MS = 5;
export const DEFAULT_SEMITONES = 12;

export type SlotKind = "melodic" | "drum";

/** A sound put into a slot: mono samples at their own rate, under a unique id. */
export interface SlotSource {
  /** Unique per sound put into a slot: it names the sample file and the sound's bin record. */
  readonly id: string;
  readonly name: string;
  readonly samples: Float32Array;
  readonly sampleRate: number;
}

export interface SlotEdits {
  /** Seconds from the start of the source. */
  readonly trimStart: number;
  /** Seconds from the start of the source; null keeps the sound to its end. */
  readonly trimEnd: number | null;
  readonly fadeInMs: number;
  readonly fadeOutMs: number;
  readonly normalise: boolean;
  readonly reverse: boolean;
}

/** Frames [start, end) of the source. */
export interface FrameRange {
  readonly start: number;
  readonly end: number;
}

export interface LongSample {
  readonly enabled: boolean;
  /** How far the sound is sped up, to be pitched back down on the unit: 1..12. */
  readonly semitones: number;
}

export interface SampleSlot {
  /** 1..16. */
  readonly slot: number;
  readonly source: SlotSource | null;
  readonly edits: SlotEdits;
  /** Drum slots: the user's slices; empty means 16 equal ones. */
  readonly slices: readonly FrameRange[];
  readonly longSample: LongSample;
  /** When the slot last changed (ms since the epoch; 0 for a slot never used). */
  readonly modifiedAt: number;
  /** The bin restore that put this sound here, while it is that restore's record. */
  readonly restoredBy?: string;
}

export type Kit = readonly SampleSlot[];

export function slotKind(slot: number): SlotKind {
  return slot >= FIRST_DRUM_SLOT ? "drum" : "melodic";
}

export function defaultEdits(slot: number): SlotEdits {
  return {
    trimStart: 0,
    trimEnd: null,
    fadeInMs: 0,
    fadeOutMs: slotKind(slot) === "drum" ? DRUM_FADE_OUT_MS : 0,
    normalise: true,
    reverse: false,
  };
}

export function emptySlot(slot: number): SampleSlot {
  return { slot, source: null, edits: defaultEdits(slot), slices: [], longSample: { enabled: false, semitones: DEFAULT_SEMITONES }, modifiedAt: 0 };
}

export function emptyKit(): Kit {
  return Array.from({ length: SLOT_COUNT }, (_, index) => emptySlot(index + 1));
}

export function isSlotNumber(value: unknown): value is number {
  return Number.isInteger(value) && (value as number) >= 1 && (value as number) <= SLOT_COUNT;
}
