import { LANE_COUNT, STEP_COUNT } from "../model/types";
import { chokeAt, LaneTimeline, placeStep, stepSeconds, swingShare, type Choke, type HitEvent, type Placement, type PlayPattern } from "./events";
import { hitOf } from "./hits";
import type { PlayEntry, PlayMaterial } from "./material";

// The sequencer's timing, free of any audio API: called every few milliseconds with the output's
// clock, it places every step that starts within the look-ahead on that clock, so hits land on
// the output's sample clock however late the calls come. What it places goes to an output that
// starts and cuts sounds.

/** The first step starts this long after play is pressed, time enough to schedule it. */
export const START_DELAY = 0.06;
/** Steps are placed once they start less than this far ahead of the output's clock. */
export const LOOK_AHEAD = 0.1;

export interface SequencerOutput<H> {
  /** Schedules the hit's sound at `event.time`; null when there is nothing to play for it. */
  start(event: HitEvent): H | null;
  /** Holds the hit at its level until `choke.fadeStart`, fades it to 0 at `choke.end` and stops it there. */
  choke(hit: H, event: HitEvent, choke: Choke): void;
  /** Stops a hit that has not started yet. */
  cancel(hit: H): void;
}

/** What the playhead shows for a step, from `time` on. */
export interface StepNotice {
  readonly time: number;
  /** 0..15, or −1 once stopped. */
  readonly step: number;
  /** The chain entry playing, −1 outside chain mode or while a pattern is held. */
  readonly chainIndex: number;
  readonly patternNumber: number;
}

interface Placed<H> {
  readonly time: number;
  readonly event: HitEvent;
  readonly hit: H;
}

const sameNumbers = (a: readonly PlayEntry[], b: readonly PlayEntry[]) => a.length === b.length && a.every((entry, i) => entry.number === b[i].number);

export class Sequencer<H> {
  private stepLength: number;
  private nextTime = 0;
  private step = 0;
  /** The chain entry playing (or held); −1 before the first when chain mode begins mid-pattern. */
  private position = 0;
  /** Plays to the end of its 16 steps after the chain changed under it or chain mode ended. */
  private held: PlayEntry | null = null;
  /** The position before a chain edit, until the edit's index mapping arrives. */
  private mappedFrom: number | null = null;
  private readonly lanes = Array.from({ length: LANE_COUNT }, () => new LaneTimeline<Placed<H>>());

  constructor(
    private material: PlayMaterial,
    private readonly output: SequencerOutput<H>,
    private readonly notify: (notice: StepNotice) => void,
  ) {
    this.stepLength = this.playingTempo();
  }

  start(now: number): void {
    this.nextTime = now + START_DELAY;
    this.step = 0;
    this.position = 0;
    this.held = null;
    this.mappedFrom = null;
    this.stepLength = this.playingTempo();
  }

  /** Places every step that starts before `now` + the look-ahead. */
  tick(now: number): void {
    for (const lane of this.lanes) lane.forgetBefore(now);
    while (this.nextTime < now + LOOK_AHEAD) this.placeNextStep();
  }

  /** Stops every hit not started by `now` and tells the playhead. Hits already sounding ring out. */
  stop(now: number): void {
    for (const lane of this.lanes) {
      for (const placed of lane.list()) if (placed.time > now) this.output.cancel(placed.hit);
      lane.clear();
    }
    this.notify({ time: now, step: -1, chainIndex: -1, patternNumber: this.material.current.number });
  }

  /**
   * Takes new material at once. If the chain itself changed, or chain mode began or ended, the
   * pattern playing is held to the end of its bar first; a tempo change waits for that too.
   */
  update(material: PlayMaterial): void {
    const before = this.material;
    const chainChanged = before.chain && material.chain ? !sameNumbers(before.chain, material.chain) : before.chain !== material.chain;
    if (chainChanged) {
      this.held ??= this.playing(before).entry;
      this.mappedFrom = this.position;
      // Until the edit's mapping says otherwise: the same place, or the start of a new chain.
      this.position = before.chain && material.chain ? Math.min(this.position, material.chain.length - 1) : -1;
    }
    this.material = material;
    if (!this.held) this.stepLength = this.playingTempo();
  }

  /**
   * A chain edit moved the entries: `mapping[i]` is the new index of old entry i (null when it
   * was removed). The entry playing keeps its place; when it was removed, play continues with
   * the first later entry that is left (or the chain's start).
   */
  remapChain(mapping: readonly (number | null)[]): void {
    const from = this.mappedFrom ?? this.position;
    this.mappedFrom = null;
    const chain = this.material.chain;
    if (!chain || from < 0) return;
    const kept = mapping[from];
    if (kept !== null && kept !== undefined) {
      this.position = kept;
      return;
    }
    const later = mapping.slice(from + 1).find((index): index is number => index !== null && index !== undefined);
    this.position = later !== undefined ? later - 1 : chain.length - 1;
  }

  /** The held pattern, whose hits must stay ready until it has played out. */
  heldPattern(): PlayPattern | null {
    return this.held?.pattern ?? null;
  }

  private playing(material: PlayMaterial = this.material): { entry: PlayEntry; chainIndex: number } {
    if (this.held) return { entry: this.held, chainIndex: -1 };
    const chain = material.chain;
    if (chain && chain.length > 0) {
      const position = ((this.position % chain.length) + chain.length) % chain.length;
      return { entry: chain[position], chainIndex: position };
    }
    return { entry: material.current, chainIndex: -1 };
  }

  private playingTempo(): number {
    return stepSeconds(this.playing().entry.pattern.tempo);
  }

  private placement(): Placement {
    const { swing, rowGains, hitContext } = this.material;
    return { swing, rowGains, hitKey: (cell, accented) => hitOf(cell, accented, hitContext).key };
  }

  private placeNextStep(): void {
    const { entry, chainIndex } = this.playing();
    const events = placeStep(entry.pattern, this.step, this.nextTime, this.stepLength, this.placement());
    for (const event of events) this.place(event);
    const soundsAt = this.step % 2 === 1 ? this.nextTime + swingShare(this.material.swing) * this.stepLength : this.nextTime;
    this.notify({ time: soundsAt, step: this.step, chainIndex, patternNumber: entry.number });

    this.nextTime += this.stepLength;
    this.step = (this.step + 1) % STEP_COUNT;
    if (this.step === 0) this.wrap();
  }

  /** The end of a bar: a held pattern is let go and the chain moves on, each at its own tempo. */
  private wrap(): void {
    this.held = null;
    const chain = this.material.chain;
    if (chain && chain.length > 0) this.position = (this.position + 1) % chain.length;
    this.stepLength = this.playingTempo();
  }

  private place(event: HitEvent): void {
    const hit = this.output.start(event);
    if (hit === null) return;
    const placed = { time: event.time, event, hit };
    const { previous, next } = this.lanes[event.lane].insert(placed);
    if (previous) this.output.choke(previous.hit, previous.event, chokeAt(previous.time, event.time));
    if (next) this.output.choke(hit, event, chokeAt(event.time, next.time));
  }
}
