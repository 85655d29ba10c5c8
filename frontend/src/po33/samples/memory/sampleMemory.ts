import { PREPARED_RATE } from "../pipeline/prepare";

// The unit holds 40 seconds of sound. Each sampled slot also costs half a second more: the
// 300 ms hold before the sound plays and a fifth of a second as it is released. Counting is in
// frames at 48 kHz, so that sixteen 2 s slots fill the memory exactly and a millisecond more
// is over.

export const MEMORY_SECONDS = 40;
export const SLOT_OVERHEAD_SECONDS = 0.5;
export const OVER_MEMORY = "Over 40 seconds: shorten a sound, drop a slot or use Long Sample.";

/** What one slot with sound costs, in 48 kHz frames. */
export interface SlotCost {
  /** Frames of the prepared sound as it will be sampled. */
  readonly frames: number;
  /** Frames it would take without Long Sample (equal to `frames` when it is off). */
  readonly framesWithoutLongSample: number;
}

export interface SampleMemory {
  /** Seconds used, overheads included. */
  readonly usedSeconds: number;
  readonly over: boolean;
  /** Seconds Long Sample saves across the kit (0 when no slot uses it). */
  readonly longSampleSavesSeconds: number;
}

export function sampleMemory(costs: readonly SlotCost[]): SampleMemory {
  const overhead = SLOT_OVERHEAD_SECONDS * PREPARED_RATE;
  const used = costs.reduce((sum, cost) => sum + cost.frames + overhead, 0);
  const saved = costs.reduce((sum, cost) => sum + cost.framesWithoutLongSample - cost.frames, 0);
  return {
    usedSeconds: used / PREPARED_RATE,
    over: used > MEMORY_SECONDS * PREPARED_RATE,
    longSampleSavesSeconds: saved / PREPARED_RATE,
  };
}

/** Seconds with one decimal: 12.34 → "12.3 s". */
export function secondsText(seconds: number): string {
  return `${(Math.round(seconds * 10) / 10).toFixed(1)} s`;
}

/** "{used} of 40 s", and " Long Sample frees up {time}." when it saves anything. */
export function memoryTexts(memory: SampleMemory): { used: string; saving: string | null } {
  const used = `${(Math.round(memory.usedSeconds * 10) / 10).toFixed(1)} of ${MEMORY_SECONDS} s`;
  const saving = memory.longSampleSavesSeconds > 0 ? ` Long Sample frees up ${secondsText(memory.longSampleSavesSeconds)}.` : null;
  return { used, saving };
}
