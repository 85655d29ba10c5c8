import { KEYS } from "../shell/prefs/keys";
import { readKey, writeKey } from "../shell/prefs/storage";

// The shared output gain of the Studio's previews and sequencer, in 16 steps of 2.5 dB with
// step 16 at unity.

export const MIN_STEP = 1;
export const MAX_STEP = 16;
export const DEFAULT_STEP = 16;
const DB_PER_STEP = 2.5;

/**
 * The stored step: an integer 1..16. Anything else — missing, not a number, a fraction, out of
 * range — loads as 16, so a damaged value never leaves the Studio quieter than the user chose.
 */
export function parseMasterVolume(text: string | null): number {
  if (text === null || text.trim() === "") return DEFAULT_STEP;
  const value = Number(text);
  return Number.isInteger(value) && value >= MIN_STEP && value <= MAX_STEP ? value : DEFAULT_STEP;
}

/** A requested step clamped to 1..16 and rounded to a whole step (NaN gives 16). */
export function clampStep(step: number): number {
  if (Number.isNaN(step)) return DEFAULT_STEP;
  return Math.min(MAX_STEP, Math.max(MIN_STEP, Math.round(step)));
}

/** The level of step `step` in decibels relative to unity: 0 at 16, −37.5 at 1. */
export function stepToDecibels(step: number): number {
  return -(MAX_STEP - step) * DB_PER_STEP;
}

/** The linear gain of step `step`: 10^(−(16 − s) × 2.5 / 20). */
export function stepToGain(step: number): number {
  return Math.pow(10, stepToDecibels(step) / 20);
}

type Listener = (step: number) => void;

/**
 * The shared volume: its step, persisted under the master-volume key, and the gain node that
 * Studio audio is routed through once an audio context exists.
 */
export class MasterVolume {
  private step: number;
  private node: GainNode | null = null;
  private readonly listeners = new Set<Listener>();

  constructor(initialStep: number = parseMasterVolume(readKey(KEYS.masterVolume))) {
    this.step = initialStep;
  }

  getStep(): number {
    return this.step;
  }

  getGain(): number {
    return stepToGain(this.step);
  }

  /** Sets the step (clamped and rounded), stores it and updates the gain node at once. */
  setStep(step: number): void {
    this.step = clampStep(step);
    writeKey(KEYS.masterVolume, String(this.step));
    if (this.node) this.node.gain.value = this.getGain();
    for (const listener of this.listeners) listener(this.step);
  }

  /** The gain node within `context` that Studio audio connects to; made once, then reused. */
  output(context: BaseAudioContext): GainNode {
    if (!this.node || this.node.context !== context) {
      this.node = context.createGain();
      this.node.gain.value = this.getGain();
      this.node.connect(context.destination);
    }
    return this.node;
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

export const masterVolume = new MasterVolume();
