import type { Sound } from "../model/types";
import type { PlayPattern } from "./events";
import type { HitCache } from "./hitCache";
import { capHits, collectHits } from "./hits";
import { materialPatterns, type PlayMaterial } from "./material";
import { Sequencer, type SequencerOutput, type StepNotice } from "./sequencer";
import type { Ticker } from "./ticker";

// The sequencer's life: idle, preparing (rendering the hits it needs) and playing. Every start
// and stop begins a new generation, so a preparation that finishes after the user stopped, or
// after a newer start, plays nothing.

export type PlayerPhase = "idle" | "preparing" | "playing";

export const RENDERING_STATUS = "Rendering sounds...";
export const TRANSFER_STOPPED_STATUS = "Transfer stopped.";

export interface PlayerDeps<S, H> {
  /** The output's clock in seconds. */
  clock(): number;
  /** Wakes the output before the first step is placed. */
  wake(): Promise<void>;
  cache: HitCache<S>;
  output: SequencerOutput<H> & { silenceAll(): void };
  ticker: Ticker;
  /** What to play now; `alone` plays that pattern by itself. */
  material(alone: number | null): PlayMaterial;
  kit(): readonly Sound[];
  onStep(notice: StepNotice): void;
  status: {
    show(text: string): void;
    /** Clears the status line if it still shows `text`. */
    clear(text: string): void;
  };
  /** A render needed to start failed: log it and tell the user. */
  failed(error: unknown): void;
  transfer: {
    isPlaying(): boolean;
    /** Stops a transfer that is playing; says whether there was one. */
    stop(): boolean;
  };
}

type Listener = () => void;

export class Player<S, H> {
  private phase: PlayerPhase = "idle";
  private generation = 0;
  private sequencer: Sequencer<H> | null = null;
  private alone: number | null = null;
  private readonly listeners = new Set<Listener>();

  constructor(private readonly deps: PlayerDeps<S, H>) {}

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): PlayerPhase => this.phase;

  /** Space and the play buttons: stops what plays or is being prepared, else starts. */
  toggle(): void {
    if (this.phase === "idle") void this.start();
    else this.stop();
  }

  /**
   * Renders what is missing, then plays the chain (chain mode) or loops the current pattern;
   * `alone` plays pattern `alone` by itself. Ignored while already preparing or playing.
   */
  async start(alone: number | null = null): Promise<void> {
    if (this.phase !== "idle") return;
    const generation = ++this.generation;
    this.alone = alone;
    this.setPhase("preparing");
    const { deps } = this;
    const transferStopped = deps.transfer.stop();
    if (transferStopped) deps.status.show(TRANSFER_STOPPED_STATUS);

    const material = deps.material(alone);
    const hits = capHits(collectHits(materialPatterns(material), material.hitContext));
    const kit = deps.kit();
    const rendering = deps.cache.missing(hits, kit).length > 0;
    if (rendering) deps.status.show(RENDERING_STATUS);
    const [errors] = await Promise.all([deps.cache.prepare(hits, kit), deps.wake().catch(() => undefined)]);

    if (generation !== this.generation) return;
    if (rendering) {
      deps.status.clear(RENDERING_STATUS);
      if (transferStopped) deps.status.show(TRANSFER_STOPPED_STATUS);
    }
    if (errors.length > 0) {
      this.generation++;
      this.setPhase("idle");
      deps.failed(errors[0]);
      return;
    }
    if (deps.transfer.isPlaying()) {
      this.generation++;
      this.setPhase("idle");
      return;
    }
    const sequencer = new Sequencer(deps.material(alone), deps.output, (notice) => deps.onStep(notice));
    this.sequencer = sequencer;
    sequencer.start(deps.clock());
    sequencer.tick(deps.clock());
    deps.ticker.start(() => sequencer.tick(deps.clock()));
    this.setPhase("playing");
  }

  /** Plays pattern `number` by itself whatever the chain holds, in place of what plays now. */
  playAlone(number: number): Promise<void> {
    this.stop();
    return this.start(number);
  }

  /**
   * Stops the sequencer or abandons its preparation. Hits already sounding ring out, unless
   * `silence` asks for quiet at once (a transfer is about to play).
   */
  stop({ silence = false }: { silence?: boolean } = {}): void {
    if (this.phase === "idle") return;
    this.generation++;
    const { deps } = this;
    if (this.phase === "preparing") deps.status.clear(RENDERING_STATUS);
    deps.ticker.stop();
    deps.cache.cancelPending();
    this.sequencer?.stop(deps.clock());
    this.sequencer = null;
    if (silence) deps.output.silenceAll();
    this.setPhase("idle");
  }

  /** The Studio changed: what plays follows at once, and hits it lacks render in the background. */
  materialChanged(): void {
    const sequencer = this.sequencer;
    if (!sequencer) return;
    const material = this.deps.material(this.alone);
    sequencer.update(material);
    const held = sequencer.heldPattern();
    const patterns: PlayPattern[] = held ? [held, ...materialPatterns(material)] : materialPatterns(material);
    this.deps.cache.refresh(capHits(collectHits(patterns, material.hitContext)), this.deps.kit());
  }

  /** A chain edit's index mapping, which arrives right after the change it belongs to. */
  chainMapped(mapping: readonly (number | null)[]): void {
    this.sequencer?.remapChain(mapping);
  }

  private setPhase(phase: PlayerPhase): void {
    if (phase === this.phase) return;
    this.phase = phase;
    for (const listener of this.listeners) listener();
  }
}
