import type { Po33Inspection } from "../shared";

// The slots of a backup as the result grid shows them: all 16 pattern slots and 136 sound slots,
// each with the bytes it holds (0 when empty).

export const PATTERN_SLOTS = 16;
export const SOUND_SLOTS = 136;

export type SlotKind = "pattern" | "sound";

export interface SlotCell {
  readonly kind: SlotKind;
  readonly index: number;
  readonly bytes: number;
}

function cells(kind: SlotKind, count: number, present: readonly { index: number; bytes: number }[]): SlotCell[] {
  const bytes = new Map(present.map((slot) => [slot.index, slot.bytes]));
  return Array.from({ length: count }, (_, index) => ({ kind, index, bytes: bytes.get(index) ?? 0 }));
}

export function patternCells(inspection: Po33Inspection): SlotCell[] {
  return cells("pattern", PATTERN_SLOTS, inspection.patterns);
}

export function soundCells(inspection: Po33Inspection): SlotCell[] {
  return cells("sound", SOUND_SLOTS, inspection.sounds);
}

/** How many pattern and sound slots hold data. */
export function filledCounts(inspection: Po33Inspection): { patterns: number; sounds: number } {
  const filled = (slots: readonly { bytes: number }[]) => slots.filter((slot) => slot.bytes > 0).length;
  return { patterns: filled(inspection.patterns), sounds: filled(inspection.sounds) };
}

/** "{seconds}" of a recording of `frames` at `rate`, to a tenth of a second. */
export function secondsText(frames: number, rate: number): string {
  return rate > 0 ? (frames / rate).toFixed(1) : "0";
}
