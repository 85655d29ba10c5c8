import { FIRST_PHASE, isFinished, nextPhase, phaseDelayMs, type CountInEvent, type CountInPhase } from "./countIn";

// One "Sample into PO-33": runs the count-in on a clock, plays the sound when the hold is over
// and stops whatever is under way when the user stops.

export interface CountInClock {
  /** Calls `run` after `ms`; the returned function cancels it. */
  after(ms: number, run: () => void): () => void;
}

/** A sound that has been asked to play. */
export interface Playing {
  /** Settles when it ends: "done" when it played to its end. */
  readonly ended: Promise<{ reason: "done" | "stopped" | "failed"; message?: string }>;
  stop(): void;
}

export const BROWSER_CLOCK: CountInClock = {
  after(ms, run) {
    const timer = setTimeout(run, ms);
    return () => clearTimeout(timer);
  },
};

export const PLAY_FAILED = "I couldn't play the sound. Check your audio output and try again.";

export class SamplingRun {
  private phase: CountInPhase = FIRST_PHASE;
  private cancelTimer: () => void = () => undefined;
  private playing: Playing | null = null;

  constructor(
    private readonly play: () => Playing,
    private readonly onPhase: (phase: CountInPhase) => void,
    private readonly clock: CountInClock = BROWSER_CLOCK,
  ) {}

  start(): void {
    this.enter(FIRST_PHASE);
  }

  stop(): void {
    this.dispatch({ type: "stop" });
  }

  get current(): CountInPhase {
    return this.phase;
  }

  private dispatch(event: CountInEvent): void {
    const next = nextPhase(this.phase, event);
    if (next !== this.phase) this.enter(next);
  }

  private enter(phase: CountInPhase): void {
    this.cancelTimer();
    this.cancelTimer = () => undefined;
    this.phase = phase;
    if (isFinished(phase)) {
      this.playing?.stop();
      this.playing = null;
    }
    this.onPhase(phase);
    const delay = phaseDelayMs(phase);
    if (delay !== null) this.cancelTimer = this.clock.after(delay, () => this.dispatch({ type: "timer" }));
    if (phase.kind === "playing") this.startSound();
  }

  private startSound(): void {
    let playing: Playing;
    try {
      playing = this.play();
    } catch {
      this.dispatch({ type: "failed", message: PLAY_FAILED });
      return;
    }
    this.playing = playing;
    void playing.ended.then((end) => {
      if (this.playing !== playing) return;
      this.playing = null;
      if (end.reason === "done") this.dispatch({ type: "played" });
      else if (end.reason === "stopped") this.dispatch({ type: "stop" });
      else this.dispatch({ type: "failed", message: PLAY_FAILED });
    });
  }
}
