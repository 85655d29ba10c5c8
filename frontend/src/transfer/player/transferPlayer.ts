import { beginTransfer, endTransfer, setTransferStopper } from "../../audio/arbiter";
import type { Channels, EndReason, Sounding, TransferOutput } from "./output";

// At most one transfer sounds at a time. Each request gets a generation number: a request that
// was stopped or overtaken while its output was still starting is silenced the moment it starts,
// and only the newest transfer may tell the rest of the app that transfers are over.

export interface Arbiter {
  begin(): void;
  end(): void;
  setStopper(stop: () => void): () => void;
}

const APP_ARBITER: Arbiter = { begin: beginTransfer, end: endTransfer, setStopper: setTransferStopper };

/** A transfer asked of the player. */
export interface TransferPlay {
  /** Seconds played so far (0 until it sounds). */
  position(): Promise<number>;
  /** Settles when it ends: played in full, stopped (or overtaken), or failed with a message. */
  readonly ended: Promise<{ reason: EndReason; message?: string }>;
}

export class TransferPlayer {
  private generation = 0;
  private stopRequested: (() => void) | null = null;

  constructor(private readonly output: TransferOutput, private readonly arbiter: Arbiter = APP_ARBITER) {
    arbiter.setStopper(() => this.stop());
  }

  /** Whether a transfer is starting or sounding. */
  get busy(): boolean {
    return this.stopRequested !== null;
  }

  /** Stops what plays (it ends "stopped"), silences the Studio and plays `samples` (interleaved when stereo). */
  play(samples: Float32Array, sampleRate: number, channels: Channels = 1): TransferPlay {
    this.stop();
    const generation = ++this.generation;
    const current = () => generation === this.generation;
    let sounding: Sounding | null = null;
    let stopped = false;
    let stopBeforeStart: () => void = () => undefined;
    const stoppedEarly = new Promise<{ reason: EndReason }>((resolve) => {
      stopBeforeStart = () => resolve({ reason: "stopped" });
    });
    this.stopRequested = () => {
      stopped = true;
      if (sounding) sounding.stop();
      else stopBeforeStart();
    };
    this.arbiter.begin();

    const started = this.output.play(samples, sampleRate, channels).then((s) => {
      sounding = s;
      if (stopped) s.stop();
      return s;
    });
    const ended = Promise.race([
      stoppedEarly,
      started.then(
        (s) => s.ended,
        (error: unknown) => ({ reason: "failed" as const, message: error instanceof Error ? error.message : String(error) }),
      ),
    ]).then((end) => {
      if (current()) {
        this.stopRequested = null;
        this.arbiter.end();
      }
      return stopped && end.reason !== "failed" ? { reason: "stopped" as const } : end;
    });
    return {
      position: async () => (sounding ? await sounding.position() : 0),
      ended,
    };
  }

  /** Stops the transfer that is starting or sounding, if any. */
  stop(): void {
    const request = this.stopRequested;
    if (!request) return;
    this.stopRequested = null;
    request();
  }
}
