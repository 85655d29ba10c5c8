// The loop preview: the edited sound once per beat of the current pattern's tempo, so the user
// can turn knobs and hear each change in time. Beats are timed against where they should fall,
// not against the previous timer, so late timers never add up; a beat that comes while the last
// sound is still rendering (or the Studio is preparing playback) is skipped rather than queued.

export interface LoopPreviewDeps<S> {
  /** Milliseconds, on the same clock as `setTimer`. */
  now(): number;
  setTimer(run: () => void, ms: number): () => void;
  /** 60000 / tempo of the current pattern. */
  beatMs(): number;
  /** Something else keeps the Studio busy; this beat is left out. */
  busy(): boolean;
  /** Renders and plays the edited sound; resolves with what now sounds, null when nothing could. */
  play(): Promise<S | null>;
  /** Stops a sound the loop started. */
  silence(sound: S): void;
  /** Turning the loop on stops the sequencer. */
  stopSequencer(): void;
}

type Listener = () => void;

export class LoopPreview<S> {
  private on = false;
  private rendering = false;
  private nextBeat = 0;
  private cancelTimer: (() => void) | null = null;
  private readonly sounding = new Set<S>();
  private readonly listeners = new Set<Listener>();

  constructor(private readonly deps: LoopPreviewDeps<S>) {}

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): boolean => this.on;

  toggle(): void {
    if (this.on) this.stop();
    else this.start();
  }

  start(): void {
    if (this.on) return;
    this.deps.stopSequencer();
    this.setOn(true);
    this.nextBeat = this.deps.now();
    this.beat();
  }

  /** Turns the loop off and stops every sound it started. */
  stop(): void {
    if (!this.on) return;
    this.cancelTimer?.();
    this.cancelTimer = null;
    for (const sound of this.sounding) this.deps.silence(sound);
    this.sounding.clear();
    this.setOn(false);
  }

  /** Forgets a sound that has ended by itself. */
  ended(sound: S): void {
    this.sounding.delete(sound);
  }

  private readonly beat = (): void => {
    this.cancelTimer = null;
    if (!this.on) return;
    if (!this.rendering && !this.deps.busy()) void this.playBeat();
    const period = Math.max(1, this.deps.beatMs());
    const now = this.deps.now();
    this.nextBeat += period;
    // A timer that woke more than a beat late skips the beats it missed.
    if (this.nextBeat <= now) this.nextBeat += Math.ceil((now - this.nextBeat) / period) * period;
    this.cancelTimer = this.deps.setTimer(this.beat, this.nextBeat - now);
  };

  private async playBeat(): Promise<void> {
    this.rendering = true;
    try {
      const sound = await this.deps.play();
      if (sound === null) return;
      if (this.on) this.sounding.add(sound);
      else this.deps.silence(sound);
    } finally {
      this.rendering = false;
    }
  }

  private setOn(on: boolean): void {
    this.on = on;
    for (const listener of this.listeners) listener();
  }
}
