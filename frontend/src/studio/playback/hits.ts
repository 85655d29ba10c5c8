import { clamp } from "../model/numbers";
import { SOUND_COUNT, STEP_COUNT, type Pattern, type StepCell } from "../model/types";

// A hit is one rendered sound of the kit: an instrument at a morph and a velocity. Steps that
// sound alike share a hit, so the morph is quantised to 1/32 and accents play at one velocity;
// that bounds how many distinct hits a pattern can ask for.

export const ACCENT_VELOCITY = 127;
/** The most distinct hits rendered for one playback. */
export const MAX_HITS = 128;
const MORPH_STEPS = 32;

/** The Studio's morph and velocity, which steps without their own morph and accents follow. */
export interface HitContext {
  readonly morph: number;
  readonly velocity: number;
}

export interface Hit {
  readonly instrument: number;
  readonly morph: number;
  readonly velocity: number;
  readonly key: string;
}

export function quantiseMorph(morph: number): number {
  return Math.round(clamp(morph, 0, 1) * MORPH_STEPS) / MORPH_STEPS;
}

export function hitKey(instrument: number, morph: number, velocity: number): string {
  return `${instrument}:${morph}:${velocity}`;
}

/** The hit a step plays: its locked morph or the Studio's, 127 when accented else the Studio velocity. */
export function hitOf(cell: StepCell, accented: boolean, context: HitContext): Hit {
  const morph = quantiseMorph(cell.morph ?? context.morph);
  const velocity = accented ? ACCENT_VELOCITY : clamp(Math.round(context.velocity), 1, 127);
  return { instrument: cell.instrument, morph, velocity, key: hitKey(cell.instrument, morph, velocity) };
}

/** Every distinct hit the patterns play, in the order steps are met (pattern, step, lane). */
export function collectHits(patterns: readonly Pattern[], context: HitContext): Hit[] {
  const hits = new Map<string, Hit>();
  for (const pattern of patterns) {
    for (let step = 0; step < STEP_COUNT; step++) {
      for (const lane of pattern.lanes) {
        const cell = lane[step];
        if (!cell || cell.instrument < 1 || cell.instrument > SOUND_COUNT) continue;
        const hit = hitOf(cell, pattern.accents[step] ?? false, context);
        if (!hits.has(hit.key)) hits.set(hit.key, hit);
      }
    }
  }
  return [...hits.values()];
}

/**
 * At most `limit` hits: first one of each instrument (so every sound can at least fall back to
 * something), then the rest in their order.
 */
export function capHits(hits: readonly Hit[], limit: number = MAX_HITS): Hit[] {
  if (hits.length <= limit) return [...hits];
  const kept = new Set<Hit>();
  const instruments = new Set<number>();
  for (const hit of hits) {
    if (kept.size >= limit) break;
    if (!instruments.has(hit.instrument)) {
      instruments.add(hit.instrument);
      kept.add(hit);
    }
  }
  for (const hit of hits) {
    if (kept.size >= limit) break;
    kept.add(hit);
  }
  return hits.filter((hit) => kept.has(hit));
}
