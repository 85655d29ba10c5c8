import { clamp } from "../model/numbers";
import { LANE_COUNT, STEP_COUNT, type Lane, type StepCell } from "../model/types";

// Where the hits of a pattern fall in time and how loud they are, and how hits of one lane cut
// each other off. The live player (step by step) and the bounce (all at once) both place hits
// here, so what is heard and what is written cannot drift apart.

export const ACCENT_GAIN = 1;
export const STEP_GAIN = 0.7;
/** How long a choked hit takes to fade out before the hit that replaces it. */
export const CHOKE_FADE = 0.005;
const MAX_FILL = 15;

/** A pattern as it plays: its lanes and accents and the tempo it plays at (its own or the base). */
export interface PlayPattern {
  readonly lanes: readonly Lane[];
  readonly accents: readonly boolean[];
  readonly tempo: number;
}

export interface Placement {
  /** The Studio's swing, 0..12. */
  readonly swing: number;
  /** Per sound (index 0..15) 0 or 1; a sound at 0 places nothing. */
  readonly rowGains: readonly number[];
  /** The hit key a cell plays (its morph and velocity decided by the caller's hit context). */
  readonly hitKey: (cell: StepCell, accented: boolean) => string;
}

export interface HitEvent {
  /** 0..3 */
  readonly lane: number;
  /** 1..16 */
  readonly instrument: number;
  readonly key: string;
  /** Start in seconds. */
  readonly time: number;
  readonly gain: number;
}

/** How a hit is cut by the next hit of its lane: level held until `fadeStart`, 0 at `end`. */
export interface Choke {
  readonly fadeStart: number;
  readonly end: number;
}

export interface CutEvent extends HitEvent {
  /** Null for the last hit of its lane, which rings to its own end. */
  readonly choke: Choke | null;
}

/** Sixteen steps make one bar of sixteenth notes. */
export function stepSeconds(tempo: number): number {
  return 60 / Math.max(1, tempo) / 4;
}

export function patternSeconds(tempo: number): number {
  return STEP_COUNT * stepSeconds(tempo);
}

/** The share of a step by which odd steps are delayed: 0 (straight) to 0.5 (swing 12). */
export function swingShare(swing: number): number {
  return clamp(swing / 24, 0, 0.5);
}

/**
 * The hits of step `step` (0..15) of `pattern` whose grid position is `start`: odd steps are
 * delayed by the swing, a fill of F plays F hits a step/F apart, and each hit's gain is the
 * row gain times the step gain (1 accented, 0.7 otherwise). Lanes come in order.
 */
export function placeStep(pattern: PlayPattern, step: number, start: number, stepLength: number, placement: Placement): HitEvent[] {
  const accented = pattern.accents[step] ?? false;
  const stepGain = accented ? ACCENT_GAIN : STEP_GAIN;
  const time = step % 2 === 1 ? start + swingShare(placement.swing) * stepLength : start;
  const events: HitEvent[] = [];
  for (let lane = 0; lane < LANE_COUNT; lane++) {
    const cell = pattern.lanes[lane]?.[step];
    if (!cell || cell.instrument === 0) continue;
    const rowGain = placement.rowGains[cell.instrument - 1] ?? 0;
    if (rowGain === 0) continue;
    const key = placement.hitKey(cell, accented);
    const fill = clamp(Math.round(cell.fill), 1, MAX_FILL);
    for (let j = 0; j < fill; j++) {
      events.push({ lane, instrument: cell.instrument, key, time: time + j * (stepLength / fill), gain: rowGain * stepGain });
    }
  }
  return events;
}

/**
 * Every hit of `patterns` played one after another from `start`, in time order (hits at the same
 * time keep their placing order). Step starts advance one step at a time, as the player's do.
 */
export function placePatternEvents(patterns: readonly PlayPattern[], placement: Placement, start = 0): HitEvent[] {
  const events: HitEvent[] = [];
  let time = start;
  for (const pattern of patterns) {
    const length = stepSeconds(pattern.tempo);
    for (let step = 0; step < STEP_COUNT; step++) {
      events.push(...placeStep(pattern, step, time, length, placement));
      time += length;
    }
  }
  return events.sort((a, b) => a.time - b.time);
}

/** The fade of a hit that started at `start` when the next hit of its lane starts at `next`. */
export function chokeAt(start: number, next: number): Choke {
  return { fadeStart: Math.max(start, next - CHOKE_FADE), end: next };
}

/**
 * The hits of one lane in time order. A hit placed later but starting earlier than one already
 * placed (a swung fill spilling past the next step) slots in between: it cuts the hit before it
 * and is itself cut by the hit after it, so one lane never sounds two hits at once.
 */
export class LaneTimeline<T extends { readonly time: number }> {
  private items: T[] = [];

  /** Adds `item` after every item that starts no later; returns its neighbours. */
  insert(item: T): { previous: T | undefined; next: T | undefined } {
    let index = this.items.length;
    while (index > 0 && this.items[index - 1].time > item.time) index--;
    this.items.splice(index, 0, item);
    return { previous: this.items[index - 1], next: this.items[index + 1] };
  }

  /** Forgets hits already cut off by a successor that started by `time`; they can no longer change. */
  forgetBefore(time: number): void {
    let drop = 0;
    while (drop + 1 < this.items.length && this.items[drop + 1].time <= time) drop++;
    if (drop > 0) this.items.splice(0, drop);
  }

  clear(): void {
    this.items = [];
  }

  list(): readonly T[] {
    return this.items;
  }
}

/** Every event with the choke its lane's next event gives it, in time order. */
export function laneCuts(events: readonly HitEvent[]): CutEvent[] {
  const lanes = new Map<number, LaneTimeline<HitEvent>>();
  for (const event of events) {
    let timeline = lanes.get(event.lane);
    if (!timeline) lanes.set(event.lane, (timeline = new LaneTimeline()));
    timeline.insert(event);
  }
  const cut: CutEvent[] = [];
  for (const timeline of lanes.values()) {
    const list = timeline.list();
    list.forEach((event, i) => {
      const next = list[i + 1];
      cut.push({ ...event, choke: next ? chokeAt(event.time, next.time) : null });
    });
  }
  return cut.sort((a, b) => a.time - b.time || a.lane - b.lane);
}
