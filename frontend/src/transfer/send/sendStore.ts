import { UserFacingError } from "../../shell/actions/userFacingError";
import { errorText } from "../../shell/actions/runAction";
import type { TransferPlay } from "../player/transferPlayer";
import { TRANSFER_SAMPLE_RATE, type RenderRequest, type SendKind } from "./renderRequest";
import { sendFailedMessage } from "./sendTexts";

// The send dialog's state: it renders as soon as it opens, plays on request, follows the elapsed
// time every 250 ms and ends in done, stopped or failed. Rendering and playing carry a
// generation number, so a render or an end that arrives after the user moved on is dropped.

export type SendPhase = "ready" | "sending" | "done" | "stopped" | "failed";

export interface SendState {
  readonly open: boolean;
  readonly phase: SendPhase;
  readonly kind: SendKind;
  readonly what: string;
  readonly itemId?: string;
  /** Absent while rendering (and when the render failed). */
  readonly pcm: Float32Array | null;
  readonly fileName: string;
  readonly notes: readonly string[];
  readonly elapsed: number;
  readonly error: string | null;
}

export interface SendDeps {
  render(request: RenderRequest): Promise<Float32Array>;
  play(samples: Float32Array, sampleRate: number): TransferPlay;
  stopPlaying(): void;
  /** Whether library item `id` still exists. */
  itemExists(id: string): Promise<boolean>;
  /** A library item vanished before it was played or exported. */
  itemGone(id: string, name: string): void;
  /** Calls `tick` every `ms` until the returned function is called. */
  every(ms: number, tick: () => void): () => void;
  now(): number;
  logError(line: string): void;
}

export const ELAPSED_EVERY_MS = 250;

const CLOSED: SendState = { open: false, phase: "ready", kind: "kit", what: "", pcm: null, fileName: "", notes: [], elapsed: 0, error: null };

type Listener = () => void;

export class SendStore {
  private state: SendState = CLOSED;
  private request: RenderRequest | null = null;
  /** How the open dialog's request is made, to make it again on "Try Again". */
  private source: { build: () => RenderRequest; fallback: Pick<RenderRequest, "kind" | "what"> } | null = null;
  private generation = 0;
  private stopTicking: (() => void) | null = null;
  /** The last position the player reported and when, to place a Stop between two reports. */
  private lastReport = { seconds: 0, at: 0 };
  private readonly listeners = new Set<Listener>();

  constructor(private readonly deps: SendDeps) {}

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): SendState => this.state;

  /** Seconds of the rendered transfer (0 while rendering). */
  get total(): number {
    return this.state.pcm ? this.state.pcm.length / TRANSFER_SAMPLE_RATE : 0;
  }

  /** Whether a transfer is being rendered or played. */
  get busy(): boolean {
    return this.state.open && (this.state.phase === "sending" || (this.state.phase === "ready" && this.state.pcm === null));
  }

  /**
   * Opens the dialog for what `build` describes and starts rendering it. A request that cannot
   * be built (an empty pattern, a pattern item) opens at failed with its reason.
   */
  open(build: () => RenderRequest, fallback: Pick<RenderRequest, "kind" | "what">): void {
    this.halt();
    this.source = { build, fallback };
    let request: RenderRequest;
    try {
      request = build();
    } catch (error) {
      this.request = null;
      this.deps.logError(`[Send ${fallback.what}] ${errorText(error)}`);
      const text = error instanceof UserFacingError ? error.message : sendFailedMessage(fallback);
      this.set({ ...CLOSED, open: true, phase: "failed", kind: fallback.kind, what: fallback.what, error: text });
      return;
    }
    this.request = request;
    const { kind, what, itemId, fileName, notes } = request;
    this.set({ ...CLOSED, open: true, kind, what, fileName, notes, ...(itemId === undefined ? {} : { itemId }) });
    void this.render();
  }

  private async render(): Promise<void> {
    const request = this.request;
    if (!request) return;
    const generation = ++this.generation;
    this.set({ ...this.state, phase: "ready", pcm: null, error: null, elapsed: 0 });
    try {
      const pcm = await this.deps.render(request);
      if (generation === this.generation) this.set({ ...this.state, pcm });
    } catch (error) {
      if (generation !== this.generation) return;
      this.fail(request, error);
    }
  }

  private fail(request: RenderRequest, error: unknown): void {
    this.deps.logError(`[Send ${request.what}] ${errorText(error)}`);
    this.set({ ...this.state, phase: "failed", error: error instanceof UserFacingError ? error.message : sendFailedMessage(request) });
  }

  /** "Play Transfer" and "Play Again": checks a library item still exists, then plays from the start. */
  async play(): Promise<void> {
    const { request } = this;
    const pcm = this.state.pcm;
    if (!request || !pcm || this.state.phase === "sending") return;
    const generation = ++this.generation;
    if (request.itemId !== undefined && !(await this.itemStillThere(request))) return;
    if (generation !== this.generation) return;

    const playing = this.deps.play(pcm, TRANSFER_SAMPLE_RATE);
    this.lastReport = { seconds: 0, at: this.deps.now() };
    this.set({ ...this.state, phase: "sending", elapsed: 0, error: null });
    this.stopTicking = this.deps.every(ELAPSED_EVERY_MS, () => void this.follow(playing, generation));
    const end = await playing.ended;
    if (generation !== this.generation) return;
    this.endTicking();
    if (end.reason === "done") this.set({ ...this.state, phase: "done", elapsed: this.total });
    else if (end.reason === "stopped") this.set({ ...this.state, phase: "stopped", elapsed: this.estimatedElapsed() });
    else this.fail(request, new Error(end.message ?? "playback failed"));
  }

  private async follow(playing: TransferPlay, generation: number): Promise<void> {
    const seconds = await playing.position();
    if (generation !== this.generation || this.state.phase !== "sending") return;
    this.lastReport = { seconds, at: this.deps.now() };
    this.set({ ...this.state, elapsed: Math.min(this.total, seconds) });
  }

  /** The position now, from the last report and the time since. */
  private estimatedElapsed(): number {
    const since = Math.max(0, this.deps.now() - this.lastReport.at) / 1000;
    return Math.min(this.total, this.lastReport.seconds + since);
  }

  private async itemStillThere(request: RenderRequest): Promise<boolean> {
    const id = request.itemId as string;
    const exists = await this.deps.itemExists(id).catch(() => false);
    if (exists) return true;
    this.close();
    this.deps.itemGone(id, request.what);
    return false;
  }

  /** "Stop" while sending: the dialog says where it stopped. */
  stop(): void {
    if (this.state.phase !== "sending") return;
    const elapsed = this.estimatedElapsed();
    this.generation++;
    this.endTicking();
    this.deps.stopPlaying();
    this.set({ ...this.state, phase: "stopped", elapsed });
  }

  /**
   * "Try Again": makes the request again when it could not be made (the user may have fixed
   * it meanwhile), renders again when there is nothing rendered, else plays again.
   */
  retry(): void {
    if (!this.request) {
      if (this.source) this.open(this.source.build, this.source.fallback);
      return;
    }
    if (this.state.pcm) void this.play();
    else void this.render();
  }

  /**
   * The rendered signal for "Export WAV", or null when there is none or its library item was
   * deleted meanwhile (the dialog then ends).
   */
  async exportable(): Promise<{ pcm: Float32Array; fileName: string } | null> {
    const { request } = this;
    const pcm = this.state.pcm;
    if (!request || !pcm) return null;
    if (request.itemId !== undefined && !(await this.itemStillThere(request))) return null;
    return { pcm, fileName: request.fileName };
  }

  /** Closes the dialog; a transfer that renders or plays stops. */
  close(): void {
    if (!this.state.open) return;
    this.halt();
    this.request = null;
    this.source = null;
    this.set(CLOSED);
  }

  private halt(): void {
    this.generation++;
    this.endTicking();
    if (this.state.phase === "sending") this.deps.stopPlaying();
  }

  private endTicking(): void {
    this.stopTicking?.();
    this.stopTicking = null;
  }

  private set(next: SendState): void {
    this.state = next;
    for (const listener of this.listeners) listener();
  }
}
