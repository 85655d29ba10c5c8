// The one writer of mono WAV files: transfer signals, recordings and bounces all leave the app
// through it, as 16-bit PCM behind the plain 44-byte RIFF/WAVE header every audio tool reads.

const HEADER_BYTES = 44;
const BYTES_PER_SAMPLE = 2;

/**
 * A float sample as a 16-bit value: clamped to −1..1, negative values scaled by 32768 and
 * positive ones by 32767 so that both ends of the range are reachable, the fraction dropped
 * toward zero. Anything that is not a number is silence.
 */
export function toPcm16(sample: number): number {
  const clamped = Math.max(-1, Math.min(1, sample));
  // `| 0` drops the fraction toward zero and turns NaN (and −0) into 0.
  return (clamped < 0 ? clamped * 32768 : clamped * 32767) | 0;
}

/** The bytes of a mono 16-bit WAV file holding `samples` at `sampleRate`. */
export function encodeMonoWav(samples: ArrayLike<number>, sampleRate: number): Uint8Array {
  const dataBytes = samples.length * BYTES_PER_SAMPLE;
  const bytes = new Uint8Array(HEADER_BYTES + dataBytes);
  const view = new DataView(bytes.buffer);
  const ascii = (offset: number, text: string) => {
    for (let i = 0; i < text.length; i++) bytes[offset + i] = text.charCodeAt(i);
  };
  ascii(0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  ascii(8, "WAVE");
  ascii(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, 1, true); // one channel
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * BYTES_PER_SAMPLE, true);
  view.setUint16(32, BYTES_PER_SAMPLE, true);
  view.setUint16(34, 16, true);
  ascii(36, "data");
  view.setUint32(40, dataBytes, true);
  for (let i = 0; i < samples.length; i++) view.setInt16(HEADER_BYTES + i * BYTES_PER_SAMPLE, toPcm16(samples[i]), true);
  return bytes;
}
