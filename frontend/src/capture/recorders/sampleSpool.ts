// Where the web view recorder keeps a take: one buffer per channel sized for the take's cap,
// reserved up front so that a long take never needs a second copy while it grows. When the
// memory for the whole cap isn't there, a smaller buffer is taken and the take ends at its end
// as "memory" instead of failing half-way.

/** No take is kept in less than this many frames when memory is short. */
const SMALLEST_FRAMES = 1 << 16;

export type SpoolAppend = "ok" | "full" | "memory";

export class SampleSpool {
  private readonly buffers: Float32Array[];
  private filled = 0;
  /** True when the buffers are smaller than the cap asked for. */
  readonly shortOfMemory: boolean;

  /** `allocate` is the allocator (tests pass one that runs out). */
  constructor(channels: number, capFrames: number, allocate: (frames: number) => Float32Array = (frames) => new Float32Array(frames)) {
    let frames = Math.max(1, Math.ceil(capFrames));
    for (;;) {
      try {
        this.buffers = Array.from({ length: channels }, () => allocate(frames));
        break;
      } catch (error) {
        if (!(error instanceof RangeError) || frames <= SMALLEST_FRAMES) throw error;
        frames = Math.max(SMALLEST_FRAMES, Math.floor(frames / 2));
      }
    }
    this.shortOfMemory = frames < Math.ceil(capFrames);
  }

  get frames(): number {
    return this.filled;
  }

  get capacity(): number {
    return this.buffers[0].length;
  }

  /** Appends a block (one array per channel); what doesn't fit is dropped and the answer says why. */
  append(block: readonly Float32Array[]): SpoolAppend {
    const room = this.capacity - this.filled;
    const n = Math.min(room, block[0]?.length ?? 0);
    this.buffers.forEach((buffer, c) => buffer.set((block[c] ?? block[0]).subarray(0, n), this.filled));
    this.filled += n;
    if (this.filled < this.capacity) return "ok";
    return this.shortOfMemory ? "memory" : "full";
  }

  /** The samples kept so far, one view per channel. */
  channels(): Float32Array[] {
    return this.buffers.map((buffer) => buffer.subarray(0, this.filled));
  }
}
