import { wavLayout, type WavLayout } from "../shared";

// Reads a saved backup's recording for playback: a stereo WAV of 16, 24 or 32-bit integers or
// 32-bit floats, as interleaved float samples scaled the way the decoder scales them, so what
// plays is what was decoded.

export interface StereoRecording {
  /** Left and right, interleaved. */
  samples: Float32Array;
  sampleRate: number;
  frames: number;
}

type SampleReader = (view: DataView, at: number) => number;

function sampleReader({ formatTag, bitsPerSample: bits }: WavLayout): SampleReader {
  if (formatTag === 3 && bits === 32) return (view, at) => view.getFloat32(at, true);
  if (formatTag !== 1) throw new Error(`format ${formatTag} at ${bits} bits can't be played as a backup`);
  if (bits === 16) return (view, at) => view.getInt16(at, true) / 32768;
  // The top byte's sign carries the value's: shifted into place, the three bytes read as 2^31 × x.
  if (bits === 24) return (view, at) => ((view.getUint8(at + 2) << 24) | (view.getUint8(at + 1) << 16) | (view.getUint8(at) << 8)) / 2147483648;
  if (bits === 32) return (view, at) => view.getInt32(at, true) / 2147483648;
  throw new Error(`${bits}-bit audio can't be played as a backup`);
}

/** The recording's samples; throws with what is wrong when the bytes are not such a WAV. */
export function readStereoWav(bytes: Uint8Array): StereoRecording {
  const layout = wavLayout(bytes);
  if (!layout) throw new Error("it isn't a WAV file with audio in it");
  if (layout.channels !== 2) throw new Error(`it has ${layout.channels} channels, a backup has 2`);
  if (layout.sampleRate === 0) throw new Error("its sample rate is 0");
  const read = sampleReader(layout);
  const step = layout.bitsPerSample / 8;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const samples = new Float32Array(layout.frames * 2);
  for (let i = 0; i < samples.length; i++) samples[i] = read(view, layout.dataOffset + i * step);
  return { samples, sampleRate: layout.sampleRate, frames: layout.frames };
}
