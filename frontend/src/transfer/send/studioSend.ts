import { errorText } from "../../shell/actions/runAction";
import { UserFacingError } from "../../shell/actions/userFacingError";
import { log } from "../../shell/log";
import { setStatus } from "../../shell/status";
import type { StudioState } from "../../studio/model/types";
import { transferPlayer } from "../player/appTransferPlayer";
import type { TransferPlay } from "../player/transferPlayer";
import { studioKitRequest, studioPatternRequest, studioSoundRequest, TRANSFER_SAMPLE_RATE, type RenderRequest } from "./renderRequest";
import { renderTransfer } from "./renderTransfer";
import { sendFailedMessage } from "./sendTexts";

// The Studio's own send buttons: the same render and player as the Transfer page, reported on
// the Studio's status line instead of in a dialog.

export type StudioSendChoice = "kit" | "sound" | "pattern";

export interface StudioSendDeps {
  render(request: RenderRequest): Promise<Float32Array>;
  play(samples: Float32Array, sampleRate: number): TransferPlay;
  stop(): void;
  status(text: string): void;
  logError(line: string): void;
}

const APP: StudioSendDeps = {
  render: (request) => renderTransfer(request),
  play: (samples, rate) => transferPlayer().play(samples, rate),
  stop: () => transferPlayer().stop(),
  status: setStatus,
  logError: (line) => log.error(line),
};

const BUILD: Record<StudioSendChoice, (state: StudioState) => RenderRequest> = {
  kit: studioKitRequest,
  sound: studioSoundRequest,
  pattern: studioPatternRequest,
};

const labels: Record<StudioSendChoice, (state: StudioState) => string> = {
  kit: () => "Kit",
  sound: (state) => `Sound ${state.view.selected + 1}`,
  pattern: (state) => `Pattern ${state.view.patternNumber}`,
};

type Listener = () => void;

/** Whether the Studio is sending, for its Stop button; a newer send makes older ones moot. */
export class StudioSender {
  private generation = 0;
  private sending = false;
  private readonly listeners = new Set<Listener>();

  constructor(private readonly deps: StudioSendDeps = APP) {}

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): boolean => this.sending;

  /** Renders and plays `choice` of `state`, saying on the status line how it goes. */
  async send(choice: StudioSendChoice, state: StudioState): Promise<void> {
    const generation = ++this.generation;
    const current = () => generation === this.generation;
    const what = labels[choice](state);
    this.setSending(true);
    let request: RenderRequest | null = null;
    try {
      request = BUILD[choice](state);
      this.deps.status(`Preparing ${what}...`);
      const pcm = await this.deps.render(request);
      if (!current()) return;
      const playing = this.deps.play(pcm, TRANSFER_SAMPLE_RATE);
      this.deps.status(`Sending ${what}...`);
      const end = await playing.ended;
      if (!current()) return;
      if (end.reason === "failed") throw new Error(end.message ?? "playback failed");
      this.deps.status(end.reason === "done" ? `${what} sent.` : "Transfer stopped.");
    } catch (error) {
      if (!current()) return;
      this.deps.logError(`[Send ${what}] ${errorText(error)}`);
      this.deps.status(error instanceof UserFacingError ? error.message : sendFailedMessage(request ?? { kind: choice, what }));
    } finally {
      if (current()) this.setSending(false);
    }
  }

  /** Stops the Studio's send, whether it renders or plays. */
  stop(): void {
    if (!this.sending) return;
    this.generation++;
    this.deps.stop();
    this.deps.status("Transfer stopped.");
    this.setSending(false);
  }

  private setSending(sending: boolean): void {
    if (sending === this.sending) return;
    this.sending = sending;
    for (const listener of this.listeners) listener();
  }
}

export const studioSender = new StudioSender();
