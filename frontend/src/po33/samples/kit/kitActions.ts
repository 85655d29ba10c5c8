import { DEFAULT_SEMITONES, defaultEdits, emptySlot, MAX_FADE_MS, MAX_SLICES, slotKind, type FrameRange, type Kit, type LongSample, type SampleSlot, type SlotEdits, type SlotSource } from "./slot";

// What the user does to the kit, as plain objects, and the kit each gives. Every change stamps
// the slot with its time, which the Recycle Bin reads to tell a slot's old sound from a new one.

export type KitAction =
  | { readonly type: "put-sound"; readonly slot: number; readonly source: SlotSource }
  | { readonly type: "clear"; readonly slot: number }
  | { readonly type: "edit"; readonly slot: number; readonly edits: Partial<SlotEdits> }
  | { readonly type: "long-sample"; readonly slot: number; readonly longSample: Partial<LongSample> }
  | { readonly type: "rename"; readonly slot: number; readonly name: string }
  | { readonly type: "slices"; readonly slot: number; readonly slices: readonly FrameRange[] };

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** Edits as the rules allow them: fades within 0..2000 ms, a trim that never ends before it starts. */
function allowedEdits(edits: SlotEdits): SlotEdits {
  const trimStart = Math.max(0, Number.isFinite(edits.trimStart) ? edits.trimStart : 0);
  return {
    ...edits,
    trimStart,
    trimEnd: edits.trimEnd === null || !Number.isFinite(edits.trimEnd) ? null : Math.max(trimStart, edits.trimEnd),
    fadeInMs: clamp(Number.isFinite(edits.fadeInMs) ? edits.fadeInMs : 0, 0, MAX_FADE_MS),
    fadeOutMs: clamp(Number.isFinite(edits.fadeOutMs) ? edits.fadeOutMs : 0, 0, MAX_FADE_MS),
  };
}

function allowedLongSample(longSample: LongSample): LongSample {
  const semitones = Number.isFinite(longSample.semitones) ? clamp(Math.round(longSample.semitones), 1, 12) : DEFAULT_SEMITONES;
  return { enabled: longSample.enabled, semitones };
}

function slotAfter(slot: SampleSlot, action: KitAction, now: number): SampleSlot {
  switch (action.type) {
    case "put-sound":
      return { ...emptySlot(slot.slot), source: action.source, edits: defaultEdits(slot.slot), modifiedAt: now };
    case "clear":
      return emptySlot(slot.slot);
    case "edit":
      return { ...slot, edits: allowedEdits({ ...slot.edits, ...action.edits }), modifiedAt: now };
    case "long-sample":
      return { ...slot, longSample: allowedLongSample({ ...slot.longSample, ...action.longSample }), modifiedAt: now };
    case "rename":
      return slot.source ? { ...slot, source: { ...slot.source, name: action.name.trim() }, modifiedAt: now } : slot;
    case "slices":
      return slotKind(slot.slot) === "drum" ? { ...slot, slices: action.slices.slice(0, MAX_SLICES), modifiedAt: now } : slot;
  }
}

/** The kit after `action`, done at time `now`. */
export function applyKitAction(kit: Kit, action: KitAction, now: number): Kit {
  return kit.map((slot) => (slot.slot === action.slot ? slotAfter(slot, action, now) : slot));
}

/**
 * Where a sound from slot `from` goes back to: the same slot if it is free, else the first free
 * slot of the same kind, else any free slot; null when every slot has a sound.
 */
export function slotForRestore(kit: Kit, from: number): number | null {
  const free = kit.filter((slot) => slot.source === null).map((slot) => slot.slot);
  if (free.includes(from)) return from;
  return free.find((slot) => slotKind(slot) === slotKind(from)) ?? free[0] ?? null;
}
