// A recording file as mono samples at the file's own rate, through the web view's own audio
// decoder: the channels are averaged.

export interface Recording {
  readonly samples: Float32Array;
  readonly sampleRate: number;
  /** How many channels the file had before they were averaged. */
  readonly channels: number;
}

const ascii = (bytes: Uint8Array, at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));

/** The sample rate in a RIFF/WAVE file's "fmt " chunk, or null when the bytes hold no such chunk. */
export function wavSampleRate(bytes: Uint8Array): number | null {
  if (bytes.length < 12 || ascii(bytes, 0) !== "RIFF" || ascii(bytes, 8) !== "WAVE") return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 12; at + 8 <= bytes.length; ) {
    const size = view.getUint32(at + 4, true);
    if (ascii(bytes, at) === "fmt ") return at + 16 <= bytes.length && size >= 8 ? view.getUint32(at + 12, true) || null : null;
    at += 8 + size + (size & 1);
  }
  return null;
}

// Rates the web view's offline audio context accepts.
const MIN_RATE = 3000;
const MAX_RATE = 384000;
const FALLBACK_RATE = 44100;

export async function recordingSamples(file: Blob): Promise<Recording> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const own = wavSampleRate(bytes);
  const rate = own !== null && own >= MIN_RATE && own <= MAX_RATE ? own : FALLBACK_RATE;
  const context = new OfflineAudioContext(1, 1, rate);
  const buffer = await context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  const samples = new Float32Array(buffer.length);
  for (let channel = 0; channel < buffer.numberOfChannels; channel++) {
    const data = buffer.getChannelData(channel);
    for (let i = 0; i < data.length; i++) samples[i] += data[i] / buffer.numberOfChannels;
  }
  return { samples, sampleRate: buffer.sampleRate, channels: buffer.numberOfChannels };
}
