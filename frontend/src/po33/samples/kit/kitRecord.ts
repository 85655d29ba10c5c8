import { DEFAULT_SEMITONES, defaultEdits, emptySlot, isSlotNumber, MAX_FADE_MS, MAX_SLICES, SLOT_COUNT, type FrameRange, type LongSample, type SampleSlot, type SlotEdits } from "./slot";

// The kit as it is kept between runs: a small record (version 2) in the object store, with each
// slot's samples in a file of their own. Reading takes nothing on trust: a field that does not
// hold what it should falls back to its default, and a sound whose description is broken is
// dropped with a note for the user, never with a failure of the whole kit.

export const KIT_VERSION = 2;

/** A slot's sound as the record describes it; the samples are in `sampleFileName`. */
export interface StoredSource {
  readonly id: string;
  readonly name: string;
  readonly sampleRate: number;
  readonly frames: number;
}

export type StoredSlot = Omit<SampleSlot, "source"> & { readonly source: StoredSource | null };

export interface KitRecord {
  readonly version: typeof KIT_VERSION;
  readonly slots: readonly StoredSlot[];
}

/** A slot whose sound could not be read back, for the message to the user. */
export interface DroppedSound {
  readonly slot: number;
  readonly name: string | null;
}

/** Sample ids name files, so they are kept to letters, digits and hyphens. */
const SAMPLE_ID = /^[A-Za-z0-9-]{1,64}$/;

export function sampleFileName(slot: number, id: string): string {
  return `slot-${slot}-${id}.f32`;
}

export function storedSlot(slot: SampleSlot): StoredSlot {
  const { source, ...rest } = slot;
  return { ...rest, source: source && { id: source.id, name: source.name, sampleRate: source.sampleRate, frames: source.samples.length } };
}

export function kitRecord(kit: readonly SampleSlot[]): KitRecord {
  return { version: KIT_VERSION, slots: kit.map(storedSlot) };
}

type Loose = Record<string, unknown>;
const isObject = (value: unknown): value is Loose => typeof value === "object" && value !== null && !Array.isArray(value);
const finite = (value: unknown, fallback: number, low: number, high: number) =>
  typeof value === "number" && Number.isFinite(value) ? Math.min(high, Math.max(low, value)) : fallback;
const flag = (value: unknown, fallback: boolean) => (typeof value === "boolean" ? value : fallback);

function readEdits(value: unknown, slot: number): SlotEdits {
  const defaults = defaultEdits(slot);
  if (!isObject(value)) return defaults;
  const trimStart = finite(value.trimStart, defaults.trimStart, 0, Number.MAX_VALUE);
  return {
    trimStart,
    trimEnd: typeof value.trimEnd === "number" && Number.isFinite(value.trimEnd) ? Math.max(trimStart, value.trimEnd) : null,
    fadeInMs: finite(value.fadeInMs, defaults.fadeInMs, 0, MAX_FADE_MS),
    fadeOutMs: finite(value.fadeOutMs, defaults.fadeOutMs, 0, MAX_FADE_MS),
    normalise: flag(value.normalise, defaults.normalise),
    reverse: flag(value.reverse, defaults.reverse),
  };
}

function readSlices(value: unknown): FrameRange[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((range): range is { start: number; end: number } => isObject(range) && Number.isInteger(range.start) && Number.isInteger(range.end) && (range.start as number) >= 0 && (range.end as number) > (range.start as number))
    .slice(0, MAX_SLICES)
    .map(({ start, end }) => ({ start, end }));
}

function readLongSample(value: unknown): LongSample {
  if (!isObject(value)) return { enabled: false, semitones: DEFAULT_SEMITONES };
  const semitones = Number.isInteger(value.semitones) ? finite(value.semitones, DEFAULT_SEMITONES, 1, 12) : DEFAULT_SEMITONES;
  return { enabled: flag(value.enabled, false), semitones };
}

function readSource(value: unknown): StoredSource | null | "broken" {
  if (value === null || value === undefined) return null;
  if (!isObject(value)) return "broken";
  const { id, name, sampleRate, frames } = value;
  if (typeof id !== "string" || !SAMPLE_ID.test(id)) return "broken";
  if (typeof sampleRate !== "number" || !(sampleRate > 0) || !Number.isFinite(sampleRate)) return "broken";
  if (!Number.isInteger(frames) || (frames as number) < 0) return "broken";
  return { id, name: typeof name === "string" ? name : "", sampleRate, frames: frames as number };
}

export interface ReadKit {
  readonly slots: StoredSlot[];
  readonly dropped: DroppedSound[];
}

/** The 16 slots of a stored record; null when it is not a version 2 kit at all. */
export function readKitRecord(value: unknown): ReadKit | null {
  if (!isObject(value) || value.version !== KIT_VERSION || !Array.isArray(value.slots)) return null;
  const slots: StoredSlot[] = Array.from({ length: SLOT_COUNT }, (_, index) => storedSlot(emptySlot(index + 1)));
  const dropped: DroppedSound[] = [];
  for (const entry of value.slots) {
    if (!isObject(entry) || !isSlotNumber(entry.slot)) continue;
    const slot = entry.slot;
    const source = readSource(entry.source);
    if (source === "broken") dropped.push({ slot, name: isObject(entry.source) && typeof entry.source.name === "string" ? entry.source.name : null });
    slots[slot - 1] = {
      slot,
      source: source === "broken" ? null : source,
      edits: readEdits(entry.edits, slot),
      slices: readSlices(entry.slices),
      longSample: readLongSample(entry.longSample),
      modifiedAt: finite(entry.modifiedAt, 0, 0, Number.MAX_SAFE_INTEGER),
      ...(typeof entry.restoredBy === "string" ? { restoredBy: entry.restoredBy } : {}),
    };
  }
  return { slots, dropped };
}

/** The samples of a file, when it holds exactly the frames the record says. */
export function samplesOfFile(bytes: Uint8Array, frames: number): Float32Array | null {
  if (bytes.byteLength !== 4 * frames) return null;
  // Copied into a fresh buffer: the file's bytes may not sit on a 4-byte boundary.
  return new Float32Array(bytes.slice().buffer);
}

export function fileOfSamples(samples: Float32Array): Uint8Array {
  return new Uint8Array(samples.buffer.slice(samples.byteOffset, samples.byteOffset + samples.byteLength));
}

/** What the user is told about sounds that could not be read back. */
export function droppedText(dropped: readonly DroppedSound[]): string {
  const named = dropped.map(({ slot, name }) => (name ? `slot ${slot} (“${name}”)` : `slot ${slot}`));
  const list = named.length === 1 ? named[0] : `${named.slice(0, -1).join(", ")} and ${named.at(-1)}`;
  return `I couldn't read the saved sound in ${list}, so ${dropped.length === 1 ? "that slot is" : "those slots are"} empty now. Import or record ${dropped.length === 1 ? "it" : "them"} again.`;
}
