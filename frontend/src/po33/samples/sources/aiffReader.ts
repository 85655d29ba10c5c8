// Reading AIFF and AIFF-C files of plain PCM (8 to 32-bit integers, either byte order, or 32-bit
// floats). The web view decodes audio with the system's media decoders, and not every system
// has one for AIFF, which is simple enough to read here instead.

export interface DecodedSound {
  /** The first channel. */
  readonly samples: Float32Array;
  readonly sampleRate: number;
}

const ascii = (view: DataView, at: number) => String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));

/** Whether `bytes` start like an AIFF or AIFF-C file. */
export function looksLikeAiff(bytes: Uint8Array): boolean {
  if (bytes.length < 12) return false;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return ascii(view, 0) === "FORM" && ["AIFF", "AIFC"].includes(ascii(view, 8));
}

/** The 80-bit extended float AIFF keeps its sample rate in. */
function extended(view: DataView, at: number): number {
  const exponent = view.getUint16(at) & 0x7fff;
  const mantissa = view.getUint32(at + 2) * 2 ** 32 + view.getUint32(at + 6);
  return mantissa * 2 ** (exponent - 16383 - 63);
}

interface Format {
  channels: number;
  frames: number;
  bits: number;
  sampleRate: number;
  encoding: "big" | "little" | "float";
}

const ENCODINGS: Record<string, Format["encoding"]> = { NONE: "big", twos: "big", sowt: "little", fl32: "float", FL32: "float" };

function readFormat(view: DataView, at: number, compressed: boolean): Format {
  const encoding = compressed ? ENCODINGS[ascii(view, at + 18)] : "big";
  if (!encoding) throw new Error(`AIFF-C compression ${ascii(view, at + 18)} isn't supported`);
  return { channels: view.getInt16(at), frames: view.getUint32(at + 2), bits: view.getInt16(at + 6), sampleRate: extended(view, at + 8), encoding };
}

function sampleReader(view: DataView, format: Format): (at: number) => number {
  if (format.encoding === "float") return (at) => view.getFloat32(at, false);
  const little = format.encoding === "little";
  const bytes = Math.ceil(format.bits / 8);
  const scale = 2 ** (bytes * 8 - 1);
  return (at) => {
    let value = 0;
    for (let i = 0; i < bytes; i++) value = value * 256 + view.getUint8(at + (little ? bytes - 1 - i : i));
    return (value >= scale ? value - 2 * scale : value) / scale;
  };
}

/** The first channel of an AIFF file; throws when the file is not one this reads. */
export function readAiff(bytes: Uint8Array): DecodedSound {
  if (!looksLikeAiff(bytes)) throw new Error("not an AIFF file");
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const compressed = ascii(view, 8) === "AIFC";
  let format: Format | null = null;
  let data = -1;
  for (let at = 12; at + 8 <= bytes.length; ) {
    const size = view.getUint32(at + 4);
    const whole = at + 8 + size <= bytes.length;
    if (ascii(view, at) === "COMM" && whole) format = readFormat(view, at + 8, compressed);
    // A sound cut short still reads, up to where it stops.
    if (ascii(view, at) === "SSND" && at + 16 <= bytes.length) data = at + 16 + view.getUint32(at + 8);
    at += 8 + size + (size % 2);
  }
  if (!format || data < 0) throw new Error("the AIFF file has no format or no sound data");
  if (format.channels < 1 || format.bits < 1 || format.bits > 32 || !(format.sampleRate > 0)) throw new Error("the AIFF file's format is damaged");
  const frameBytes = format.channels * (format.encoding === "float" ? 4 : Math.ceil(format.bits / 8));
  const frames = Math.max(0, Math.min(format.frames, Math.floor((bytes.length - data) / frameBytes)));
  const read = sampleReader(view, format);
  const samples = new Float32Array(frames);
  for (let i = 0; i < frames; i++) samples[i] = read(data + i * frameBytes);
  return { samples, sampleRate: format.sampleRate };
}
