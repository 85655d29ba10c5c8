// The web view recorder's real-time half, run by the audio engine as an AudioWorklet: it copies
// the input into blocks posted to the interface thread and reports a level about every 1024
// frames, each stamped with the frames captured so far. Bundled by Vite as its own module.

declare class AudioWorkletProcessor {
  readonly port: MessagePort;
  constructor(options?: { processorOptions?: unknown });
}
declare function registerProcessor(name: string, processor: unknown): void;

const BLOCK_FRAMES = 4096;
const LEVEL_EVERY_FRAMES = 1024;
const QUANTUM_FRAMES = 128;

function level(peak: number): number {
  if (!(peak > 0)) return 0;
  return Math.min(1, Math.max(0, (20 * Math.log10(peak) + 60) / 60));
}

class CaptureProcessor extends AudioWorkletProcessor {
  private readonly channels: number;
  private block: Float32Array[];
  private filled = 0;
  private frames = 0;
  private sinceLevel = 0;
  /** Peaks of the last two 128-frame quanta (256 frames) of each input channel. */
  private peaks = [
    [0, 0],
    [0, 0],
  ];

  constructor(options: { processorOptions?: { channels?: number } }) {
    super(options);
    this.channels = options.processorOptions?.channels === 2 ? 2 : 1;
    this.block = this.newBlock();
    this.port.onmessage = (event: MessageEvent) => {
      if (event.data === "flush") {
        this.post();
        this.port.postMessage({ type: "flushed", frames: this.frames });
      }
    };
  }

  process(inputs: Float32Array[][]): boolean {
    const input = inputs[0];
    if (!input || input.length === 0) return true;
    const left = input[0];
    const right = input.length > 1 ? input[1] : input[0];
    const n = left.length;
    for (let i = 0; i < n; i++) {
      if (this.channels === 2) {
        this.block[0][this.filled] = left[i];
        this.block[1][this.filled] = right[i];
      } else {
        this.block[0][this.filled] = input.length > 1 ? (left[i] + right[i]) / 2 : left[i];
      }
      this.filled++;
      if (this.filled === BLOCK_FRAMES) this.post();
    }
    this.frames += n;
    this.notePeaks(left, right, n);
    return true;
  }

  private notePeaks(left: Float32Array, right: Float32Array, n: number): void {
    const peakOf = (samples: Float32Array) => {
      let peak = 0;
      for (let i = 0; i < samples.length; i++) peak = Math.max(peak, Math.abs(samples[i]));
      return peak;
    };
    this.peaks = [
      [this.peaks[0][1], peakOf(left)],
      [this.peaks[1][1], peakOf(right)],
    ];
    this.sinceLevel += n;
    if (this.sinceLevel >= LEVEL_EVERY_FRAMES || n !== QUANTUM_FRAMES) {
      this.sinceLevel = 0;
      const levels = this.peaks.map((pair) => level(Math.max(pair[0], pair[1])));
      this.port.postMessage({ type: "level", levels, frames: this.frames });
    }
  }

  private post(): void {
    if (this.filled === 0) return;
    const channels = this.block.map((channel) => channel.slice(0, this.filled));
    this.port.postMessage({ type: "block", channels }, channels.map((channel) => channel.buffer));
    this.block = this.newBlock();
    this.filled = 0;
  }

  private newBlock(): Float32Array[] {
    return Array.from({ length: this.channels }, () => new Float32Array(BLOCK_FRAMES));
  }
}

registerProcessor("voltane-capture", CaptureProcessor);
