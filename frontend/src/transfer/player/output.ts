// Where a transfer's samples are played: the shell's native output when it has one, else the web
// view's audio engine. Both look the same to the player.

export type EndReason = "done" | "stopped" | "failed";

export interface PlayEnd {
  readonly reason: EndReason;
  readonly message?: string;
}

/** One sound that has started. */
export interface Sounding {
  /** Seconds played so far. */
  position(): Promise<number>;
  /** Ends it early; `ended` then settles with "stopped". */
  stop(): void;
  readonly ended: Promise<PlayEnd>;
}

/** Mono, or interleaved left and right (a PO-33 backup carries data on both channels). */
export type Channels = 1 | 2;

export interface TransferOutput {
  /** Starts `samples`; resolves once they sound. */
  play(samples: Float32Array, sampleRate: number, channels?: Channels): Promise<Sounding>;
}
