// WAV files for the tests: 32-bit float (mono, or interleaved stereo) to keep a recording beside
// the test's other pictures, and 16-bit mono tones to hand the app as sounds.
import { writeFileSync } from "node:fs";

/** A 44-byte header for `dataBytes` of `format` (1 PCM, 3 float) samples of `bits` bits. */
function wavHeader(dataBytes, { format, bits, rate, channels }) {
  const header = Buffer.alloc(44);
  const block = (bits / 8) * channels;
  header.write("RIFF", 0, "latin1");
  header.writeUInt32LE(36 + dataBytes, 4);
  header.write("WAVEfmt ", 8, "latin1");
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(format, 20);
  header.writeUInt16LE(channels, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * block, 28);
  header.writeUInt16LE(block, 32);
  header.writeUInt16LE(bits, 34);
  header.write("data", 36, "latin1");
  header.writeUInt32LE(dataBytes, 40);
  return header;
}

export function writeFloatWav(path, samples, rate, channels = 1) {
  const dataBytes = samples.length * 4;
  const header = wavHeader(dataBytes, { format: 3, bits: 32, rate, channels });
  writeFileSync(path, Buffer.concat([header, Buffer.from(samples.buffer, samples.byteOffset, dataBytes)]));
}

/**
 * The bytes of a 16-bit mono WAV of a sine at `hz` for `seconds`, `amplitude` in 16-bit steps,
 * decaying by 1/e every `decaySeconds` when given.
 */
export function toneWav(seconds, hz, rate, { amplitude = 8000, decaySeconds = Infinity } = {}) {
  const frames = Math.round(seconds * rate);
  const bytes = Buffer.concat([wavHeader(frames * 2, { format: 1, bits: 16, rate, channels: 1 }), Buffer.alloc(frames * 2)]);
  for (let i = 0; i < frames; i++) {
    const value = amplitude * Math.sin((2 * Math.PI * hz * i) / rate) * Math.exp(-i / rate / decaySeconds);
    bytes.writeInt16LE(Math.round(value), 44 + i * 2);
  }
  return bytes;
}
