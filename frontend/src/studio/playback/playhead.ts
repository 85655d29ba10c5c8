import type { StepNotice } from "./sequencer";

// Where playback is, for the views. Steps are scheduled ahead of time; each becomes the playhead
// only when its time comes on the output's clock, checked once per animation frame so the
// views repaint at most once a frame and not at all while the window is hidden.

export interface Playhead {
  /** 0..15, −1 when stopped. */
  readonly step: number;
  /** The chain entry playing, −1 outside chain mode or while a pattern is held. */
  readonly chainIndex: number;
  readonly patternNumber: number;
}

export const STOPPED: Playhead = Object.freeze({ step: -1, chainIndex: -1, patternNumber: 0 });

type Listener = () => void;

export class PlayheadStore {
  private current: Playhead = STOPPED;
  private readonly listeners = new Set<Listener>();

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): Playhead => this.current;

  set(next: Playhead): void {
    const { step, chainIndex, patternNumber } = this.current;
    if (next.step === step && next.chainIndex === chainIndex && next.patternNumber === patternNumber) return;
    this.current = next;
    for (const listener of this.listeners) listener();
  }
}

/**
 * Hands scheduled step notices to `store` when the clock reaches them. A stop (step −1) shows at
 * once and forgets what was still waiting.
 */
export class PlayheadFeed {
  private waiting: StepNotice[] = [];
  private frame: number | null = null;

  constructor(
    private readonly store: PlayheadStore,
    private readonly clock: () => number,
    private readonly onShown: (playhead: Playhead) => void = () => {},
    private readonly requestFrame: (run: () => void) => number = (run) => requestAnimationFrame(run),
    private readonly cancelFrame: (id: number) => void = (id) => cancelAnimationFrame(id),
  ) {}

  push(notice: StepNotice): void {
    if (notice.step < 0) {
      this.waiting = [];
      if (this.frame !== null) this.cancelFrame(this.frame);
      this.frame = null;
      this.show(notice);
      return;
    }
    this.waiting.push(notice);
    this.frame ??= this.requestFrame(this.onFrame);
  }

  private readonly onFrame = (): void => {
    this.frame = null;
    const now = this.clock();
    let due: StepNotice | undefined;
    while (this.waiting.length > 0 && this.waiting[0].time <= now) due = this.waiting.shift();
    if (due) this.show(due);
    if (this.waiting.length > 0) this.frame = this.requestFrame(this.onFrame);
  };

  private show({ step, chainIndex, patternNumber }: StepNotice): void {
    const playhead = { step, chainIndex, patternNumber };
    this.store.set(playhead);
    this.onShown(playhead);
  }
}

export const playhead = new PlayheadStore();
