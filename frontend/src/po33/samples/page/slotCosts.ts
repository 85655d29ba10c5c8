import type { Kit, SampleSlot } from "../kit/slot";
import { sampleMemory, type SampleMemory, type SlotCost } from "../memory/sampleMemory";
import { PREPARED_RATE, preparedSeconds, shapeSlot } from "../pipeline/prepare";

// What each slot costs of the unit's memory, worked out from the shaped sound's length without
// resampling it. Slots are immutable, so a slot's answer is kept for as long as the slot lives.

export interface SlotSummary {
  /** Seconds as it will be sampled (Long Sample counted). */
  readonly seconds: number;
  readonly cost: SlotCost;
  /** A drum hit was cut to 2.5 s. */
  readonly shortened: boolean;
}

const summaries = new WeakMap<SampleSlot, SlotSummary | null>();

export function slotSummary(slot: SampleSlot): SlotSummary | null {
  if (summaries.has(slot)) return summaries.get(slot)!;
  const shaped = shapeSlot(slot);
  const summary = shaped && {
    seconds: preparedSeconds(shaped, slot, true),
    cost: {
      frames: Math.round(preparedSeconds(shaped, slot, true) * PREPARED_RATE),
      framesWithoutLongSample: Math.round(preparedSeconds(shaped, slot, false) * PREPARED_RATE),
    },
    shortened: shaped.shortened,
  };
  summaries.set(slot, summary);
  return summary;
}

export function kitMemory(kit: Kit): SampleMemory {
  return sampleMemory(kit.map(slotSummary).flatMap((summary) => (summary ? [summary.cost] : [])));
}
