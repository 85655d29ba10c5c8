import type { WavLayout } from "../shared/stereoWav";

// Turning a stretch of a take's carrier, so that where the joined recording switches takes the
// carrier goes on at the phase of the take before: the backup's data rides on the phase steps
// between symbols, and a take that went through damage, or whose symbols fall elsewhere between
// whole frames, carries on at another phase. Turning a band-limited signal by an angle a is
// x cos a - H(x) sin a, with H the Hilbert transform, done here with a windowed FIR over the
// take's own samples around the stretch, so the cut adds no edge.

/** How far the left and right channel's carrier is turned, as fractions of a full turn. */
export type CarrierTurns = readonly [number, number];

interface SampleFormat {
  readonly bytes: number;
  read(view: DataView, at: number): number;
  write(view: DataView, at: number, value: number): void;
}

const clampRound = (value: number, low: number, high: number) => Math.min(high, Math.max(low, Math.round(value)));

function sampleFormat(layout: WavLayout): SampleFormat | null {
  if (layout.formatTag === 3 && layout.bitsPerSample === 32)
    return { bytes: 4, read: (v, at) => v.getFloat32(at, true), write: (v, at, x) => v.setFloat32(at, x, true) };
  if (layout.formatTag !== 1) return null;
  switch (layout.bitsPerSample) {
    case 16:
      return { bytes: 2, read: (v, at) => v.getInt16(at, true), write: (v, at, x) => v.setInt16(at, clampRound(x, -32768, 32767), true) };
    case 24:
      return {
        bytes: 3,
        read: (v, at) => ((v.getUint8(at) | (v.getUint8(at + 1) << 8) | (v.getUint8(at + 2) << 16)) << 8) >> 8,
        write: (v, at, x) => {
          const s = clampRound(x, -8388608, 8388607);
          v.setUint8(at, s & 0xff);
          v.setUint8(at + 1, (s >> 8) & 0xff);
          v.setUint8(at + 2, (s >> 16) & 0xff);
        },
      };
    case 32:
      return { bytes: 4, read: (v, at) => v.getInt32(at, true), write: (v, at, x) => v.setInt32(at, clampRound(x, -2147483648, 2147483647), true) };
    default:
      return null;
  }
}

/**
 * Hilbert transformer taps for odd offsets 1, 3, 5, ... (even offsets are zero): 2 / (pi m)
 * under a Blackman window about 4 ms each way, long enough to hold a quarter turn true from about
 * 1.5 kHz up, the band the backup's carrier and its steps occupy at any supported rate.
 */
function hilbertTaps(sampleRate: number): Float64Array {
  const half = 2 * Math.round(sampleRate / 500) + 1;
  const taps = new Float64Array((half + 1) / 2);
  for (let i = 0; i < taps.length; i++) {
    const m = 2 * i + 1;
    const window = 0.42 + 0.5 * Math.cos((Math.PI * m) / (half + 1)) + 0.08 * Math.cos((2 * Math.PI * m) / (half + 1));
    taps[i] = (2 / (Math.PI * m)) * window;
  }
  return taps;
}

/**
 * Copies frames [startFrame, endFrame) of `wav` into `target` at `targetOffset` (same layout),
 * each channel's carrier turned by its fraction of a turn. False when the sample format can't be
 * turned (nothing is written then).
 */
export function copyTurned(
  wav: Uint8Array,
  layout: WavLayout,
  startFrame: number,
  endFrame: number,
  turns: CarrierTurns,
  target: Uint8Array,
  targetOffset: number,
): boolean {
  const format = sampleFormat(layout);
  if (!format || format.bytes * 8 !== layout.bitsPerSample) return false;
  const source = new DataView(wav.buffer, wav.byteOffset, wav.byteLength);
  const out = new DataView(target.buffer, target.byteOffset, target.byteLength);
  const block = format.bytes * layout.channels;
  const taps = hilbertTaps(layout.sampleRate);
  const reach = 2 * taps.length - 1;
  for (let channel = 0; channel < layout.channels; channel++) {
    const angle = 2 * Math.PI * (channel < 2 ? turns[channel] : 0);
    const [cos, sin] = [Math.cos(angle), Math.sin(angle)];
    // The channel from `reach` frames before the stretch to `reach` after it, zero outside the take.
    const first = startFrame - reach;
    const samples = new Float64Array(endFrame - startFrame + 2 * reach);
    for (let i = 0; i < samples.length; i++) {
      const frame = first + i;
      if (frame >= 0 && frame < layout.frames) samples[i] = format.read(source, layout.dataOffset + frame * block + channel * format.bytes);
    }
    for (let i = reach; i < samples.length - reach; i++) {
      let hilbert = 0;
      if (sin !== 0) for (let k = 0; k < taps.length; k++) hilbert += taps[k] * (samples[i - 2 * k - 1] - samples[i + 2 * k + 1]);
      const value = samples[i] * cos - hilbert * sin;
      format.write(out, targetOffset + (i - reach) * block + channel * format.bytes, value);
    }
  }
  return true;
}
