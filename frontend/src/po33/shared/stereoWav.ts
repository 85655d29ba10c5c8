// Every PO-33 take leaves the recorder as a 24-bit stereo WAV: that is what the decoder reads,
// what is kept between takes and what a restore plays back.

const HEADER_BYTES = 44;
const BLOCK_ALIGN = 6;

/** A float sample as a 24-bit value: clamped, negatives scaled by 2^23, positives by 2^23 − 1, rounded. */
export function toPcm24(sample: number): number {
  if (Number.isNaN(sample)) return 0;
  const clamped = Math.max(-1, Math.min(1, sample));
  return Math.round(clamped < 0 ? clamped * 8388608 : clamped * 8388607);
}

function ascii(bytes: Uint8Array, offset: number, text: string): void {
  for (let i = 0; i < text.length; i++) bytes[offset + i] = text.charCodeAt(i);
}

/** The bytes of a 24-bit stereo WAV of `left` and `right`, as long as the shorter channel. */
export function writeStereoWav24(left: Float32Array, right: Float32Array, sampleRate: number): Uint8Array {
  const frames = Math.min(left.length, right.length);
  const dataBytes = frames * BLOCK_ALIGN;
  const bytes = new Uint8Array(HEADER_BYTES + dataBytes);
  const view = new DataView(bytes.buffer);
  ascii(bytes, 0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  ascii(bytes, 8, "WAVE");
  ascii(bytes, 12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true); // integer PCM
  view.setUint16(22, 2, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * BLOCK_ALIGN, true);
  view.setUint16(32, BLOCK_ALIGN, true);
  view.setUint16(34, 24, true);
  ascii(bytes, 36, "data");
  view.setUint32(40, dataBytes, true);
  let at = HEADER_BYTES;
  for (let i = 0; i < frames; i++) {
    for (const value of [toPcm24(left[i]), toPcm24(right[i])]) {
      bytes[at] = value & 0xff;
      bytes[at + 1] = (value >> 8) & 0xff;
      bytes[at + 2] = (value >> 16) & 0xff;
      at += 3;
    }
  }
  return bytes;
}

/** What a WAV header says about its audio, and where the samples are. */
export interface WavLayout {
  readonly channels: number;
  readonly sampleRate: number;
  readonly bitsPerSample: number;
  readonly formatTag: number;
  readonly dataOffset: number;
  readonly dataBytes: number;
  readonly frames: number;
}

/**
 * Reads a RIFF/WAVE header: the format chunk and where the data chunk lies (limited to the
 * file; a declared size of 0 or 0xFFFFFFFF runs to the end). Null when it is not a WAV with both.
 */
export function wavLayout(wav: Uint8Array): WavLayout | null {
  if (wav.length < 12) return null;
  const view = new DataView(wav.buffer, wav.byteOffset, wav.byteLength);
  const id = (at: number) => String.fromCharCode(wav[at], wav[at + 1], wav[at + 2], wav[at + 3]);
  if (id(0) !== "RIFF" || id(8) !== "WAVE") return null;
  let format: Omit<WavLayout, "dataOffset" | "dataBytes" | "frames"> | null = null;
  let data: { offset: number; bytes: number } | null = null;
  for (let at = 12; at + 8 <= wav.length && !(format && data); ) {
    const size = view.getUint32(at + 4, true);
    const start = at + 8;
    const available = Math.min(size, wav.length - start);
    if (id(at) === "fmt " && available >= 16) {
      const tag = view.getUint16(start, true);
      format = {
        formatTag: tag === 0xfffe && available >= 26 ? view.getUint16(start + 24, true) : tag,
        channels: view.getUint16(start + 2, true),
        sampleRate: view.getUint32(start + 4, true),
        bitsPerSample: view.getUint16(start + 14, true),
      };
    } else if (id(at) === "data") {
      data = { offset: start, bytes: size === 0 || size === 0xffffffff ? wav.length - start : available };
    }
    at = start + size + (size % 2);
  }
  if (!format || !data || format.channels === 0 || format.bitsPerSample === 0) return null;
  const frameBytes = (format.bitsPerSample / 8) * format.channels;
  return { ...format, dataOffset: data.offset, dataBytes: data.bytes, frames: Math.floor(data.bytes / frameBytes) };
}

/** A WAV's length in seconds, frames / rate from its header; 0 when it can't be read. */
export function wavDuration(wavBytes: Uint8Array): number {
  const layout = wavLayout(wavBytes);
  return layout && layout.sampleRate > 0 ? layout.frames / layout.sampleRate : 0;
}
