import { PARAM_KEYS, type Params, type Sound } from "../model/types";
import { blendAt } from "../preview/blend";
import type { Hit } from "./hits";

// Rendered hits, kept by key so that a pattern renders each distinct sound once. Every sound
// remembers the pair of parameter records (ends A and B) it was rendered from: while they are
// unchanged it is reused, and a render that finishes after the sound was edited again is dropped.
// While playing, hits are re-rendered in the background as the user edits: at once for sounds
// that have nothing to play yet, and a little later for the rest, so that dragging a slider
// renders only where the drag pauses.

export type RenderHit = (params: Params, velocity: number) => Promise<Float32Array>;

/** How long background renders that only improve a match wait for edits to settle. */
export const BETTER_MATCH_DELAY_MS = 90;
export const MAX_RENDERS_IN_FLIGHT = 4;

export interface HitCacheOptions<S> {
  render: RenderHit;
  /** Turns rendered samples into what the cache keeps (an audio buffer for the player). */
  keep: (samples: Float32Array) => S;
  /** Reports a failed background render. */
  onBackgroundFailure: (error: unknown) => void;
  delay?: (run: () => void, ms: number) => () => void;
}

interface Ends {
  readonly left: Params;
  readonly right: Params;
}

interface Entry<S> extends Ends {
  readonly sound: S;
}

interface Job {
  readonly hit: Hit;
  readonly ends: Ends;
  readonly done: Promise<void>;
  start(): void;
  /** Settles a job taken off the queue before it started. */
  skip(): void;
}

function sameParams(a: Params, b: Params): boolean {
  return a === b || PARAM_KEYS.every((key) => a[key] === b[key]);
}

function sameEnds(a: Ends, b: Ends): boolean {
  return sameParams(a.left, b.left) && sameParams(a.right, b.right);
}

function endsOf(sound: Sound): Ends {
  return { left: sound.left, right: sound.right };
}

const defaultDelay = (run: () => void, ms: number) => {
  const timer = setTimeout(run, ms);
  return () => clearTimeout(timer);
};

export class HitCache<S> {
  private readonly entries = new Map<string, Entry<S>>();
  /** Per instrument the first sound rendered, played where the exact hit is missing. */
  private readonly fallbacks = new Map<number, Entry<S>>();
  /** The ends each key should be rendered from now; results for other ends are stale. */
  private wanted = new Map<string, Ends>();
  private readonly jobs = new Map<string, Job>();
  private readonly queue: Job[] = [];
  private running = 0;
  private cancelBetterMatches: (() => void) | null = null;
  private readonly delay: NonNullable<HitCacheOptions<S>["delay"]>;

  constructor(private readonly options: HitCacheOptions<S>) {
    this.delay = options.delay ?? defaultDelay;
  }

  /** The sound to play for `hit`: its own render, else its instrument's fallback. */
  soundFor(instrument: number, key: string): S | undefined {
    return (this.entries.get(key) ?? this.fallbacks.get(instrument))?.sound;
  }

  /** The hits that have no render from their sound's current ends. */
  missing(hits: readonly Hit[], kit: readonly Sound[]): Hit[] {
    return hits.filter((hit) => {
      const entry = this.entries.get(hit.key);
      return !entry || !sameEnds(entry, endsOf(kit[hit.instrument - 1]));
    });
  }

  /**
   * Renders whatever of `hits` is missing, at most four at a time, and resolves once all are
   * done with the errors of those that failed (empty when all rendered).
   */
  async prepare(hits: readonly Hit[], kit: readonly Sound[]): Promise<unknown[]> {
    for (const hit of hits) this.wanted.set(hit.key, endsOf(kit[hit.instrument - 1]));
    const errors: unknown[] = [];
    await Promise.all(this.missing(hits, kit).map((hit) => this.renderOnce(hit, kit).done.catch((error: unknown) => void errors.push(error))));
    return errors;
  }

  /**
   * Makes the cache follow what plays now: keys no longer needed are dropped; sounds with
   * nothing to play render at once, the others after edits have settled for a moment. A newer
   * call replaces what an older one still had waiting. Failures are only reported.
   */
  refresh(hits: readonly Hit[], kit: readonly Sound[]): void {
    this.wanted = new Map(hits.map((hit) => [hit.key, endsOf(kit[hit.instrument - 1])]));
    for (const key of [...this.entries.keys()]) if (!this.wanted.has(key)) this.entries.delete(key);
    this.unqueueUnwanted();
    this.cancelBetterMatches?.();
    this.cancelBetterMatches = null;

    const missing = this.missing(hits, kit);
    const silent = missing.filter((hit) => !this.hasAnySound(hit.instrument));
    const silentInstruments = new Set<number>();
    for (const hit of silent) {
      if (silentInstruments.has(hit.instrument)) continue;
      silentInstruments.add(hit.instrument);
      this.background(hit, kit);
    }
    if (missing.length > silentInstruments.size) {
      this.cancelBetterMatches = this.delay(() => {
        this.cancelBetterMatches = null;
        for (const hit of missing) this.background(hit, kit);
      }, BETTER_MATCH_DELAY_MS);
    }
  }

  /** Forgets queued background work (the player stopped). Renders in flight finish quietly. */
  cancelPending(): void {
    this.cancelBetterMatches?.();
    this.cancelBetterMatches = null;
  }

  private hasAnySound(instrument: number): boolean {
    if (this.fallbacks.has(instrument)) return true;
    for (const key of this.entries.keys()) if (key.startsWith(`${instrument}:`)) return true;
    return false;
  }

  private background(hit: Hit, kit: readonly Sound[]): void {
    const wanted = this.wanted.get(hit.key);
    if (!wanted || !sameEnds(wanted, endsOf(kit[hit.instrument - 1]))) return;
    this.renderOnce(hit, kit).done.catch((error: unknown) => this.options.onBackgroundFailure(error));
  }

  /** The render of `hit` from its sound's current ends, joining one already on its way. */
  private renderOnce(hit: Hit, kit: readonly Sound[]): Job {
    const sound = kit[hit.instrument - 1];
    const ends = endsOf(sound);
    const existing = this.jobs.get(hit.key);
    if (existing && sameEnds(existing.ends, ends)) return existing;

    let start!: () => void;
    let skip!: () => void;
    const done = new Promise<void>((resolve, reject) => {
      skip = resolve;
      start = () => {
        this.running++;
        this.options
          .render(blendAt(sound, hit.morph), hit.velocity)
          .then((samples) => this.store(hit, ends, samples))
          .then(resolve, reject)
          .finally(() => {
            this.running--;
            if (this.jobs.get(hit.key) === job) this.jobs.delete(hit.key);
            this.startQueued();
          });
      };
    });
    const job: Job = { hit, ends, done, start, skip };
    this.jobs.set(hit.key, job);
    this.queue.push(job);
    this.startQueued();
    return job;
  }

  private startQueued(): void {
    while (this.running < MAX_RENDERS_IN_FLIGHT && this.queue.length > 0) this.queue.shift()!.start();
  }

  /** Drops queued renders of keys or ends no longer wanted; whoever waits on them goes on without. */
  private unqueueUnwanted(): void {
    for (let i = this.queue.length - 1; i >= 0; i--) {
      const job = this.queue[i];
      const wanted = this.wanted.get(job.hit.key);
      if (wanted && sameEnds(wanted, job.ends)) continue;
      this.queue.splice(i, 1);
      if (this.jobs.get(job.hit.key) === job) this.jobs.delete(job.hit.key);
      job.skip();
    }
  }

  private store(hit: Hit, ends: Ends, samples: Float32Array): void {
    const wanted = this.wanted.get(hit.key);
    if (!wanted || !sameEnds(wanted, ends)) return;
    const entry = { ...ends, sound: this.options.keep(samples) };
    this.entries.set(hit.key, entry);
    const fallback = this.fallbacks.get(hit.instrument);
    if (!fallback || !sameEnds(fallback, ends)) this.fallbacks.set(hit.instrument, entry);
  }
}
