import { wavLayout, type WavLayout } from "../shared/stereoWav";
import type { Po33Joined } from "../shared/types";
import { copyTurned } from "./carrierTurn";

// The recording that plays a merged backup back exactly: stretches of the takes laid end to end
// as the back end's join plan says, copied byte for byte from the takes' WAV data, or with their
// carrier turned where the plan says so that the phase runs on across each cut.

const HEADER_BYTES = 44;

function sameFormat(a: WavLayout, b: WavLayout): boolean {
  return a.channels === b.channels && a.sampleRate === b.sampleRate && a.bitsPerSample === b.bitsPerSample && a.formatTag === b.formatTag;
}

function header(layout: WavLayout, dataBytes: number): Uint8Array {
  const bytes = new Uint8Array(HEADER_BYTES);
  const view = new DataView(bytes.buffer);
  const ascii = (at: number, text: string) => [...text].forEach((c, i) => (bytes[at + i] = c.charCodeAt(0)));
  const blockAlign = (layout.bitsPerSample / 8) * layout.channels;
  ascii(0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  ascii(8, "WAVE");
  ascii(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, layout.formatTag, true);
  view.setUint16(22, layout.channels, true);
  view.setUint32(24, layout.sampleRate, true);
  view.setUint32(28, layout.sampleRate * blockAlign, true);
  view.setUint16(32, blockAlign, true);
  view.setUint16(34, layout.bitsPerSample, true);
  ascii(36, "data");
  view.setUint32(40, dataBytes, true);
  return bytes;
}

/**
 * The WAV of `segments` cut from the takes' WAVs (`takes` maps a take id to its file). Null when
 * there are no segments, a take is missing or not a WAV, the takes differ in channels, rate or
 * bit depth, a segment does not lie inside its take, or a stretch to be turned is in a sample
 * format that can't be turned.
 */
export function joinedRecording(segments: readonly Po33Joined[], takes: ReadonlyMap<number, Uint8Array>): Uint8Array | null {
  if (segments.length === 0) return null;
  const layouts = new Map<number, WavLayout>();
  for (const [id, wav] of takes) {
    const layout = wavLayout(wav);
    if (layout) layouts.set(id, layout);
  }
  let format: WavLayout | null = null;
  let dataBytes = 0;
  for (const { take, startFrame, endFrame } of segments) {
    const layout = layouts.get(take);
    if (!layout || (format && !sameFormat(format, layout))) return null;
    if (!(startFrame >= 0 && startFrame < endFrame && endFrame <= layout.frames)) return null;
    format ??= layout;
    dataBytes += (endFrame - startFrame) * (layout.bitsPerSample / 8) * layout.channels;
  }
  if (!format) return null;
  const out = new Uint8Array(HEADER_BYTES + dataBytes);
  out.set(header(format, dataBytes));
  let at = HEADER_BYTES;
  for (const { take, startFrame, endFrame, carrierTurns = [0, 0] as const } of segments) {
    const layout = layouts.get(take) as WavLayout;
    const block = (layout.bitsPerSample / 8) * layout.channels;
    const wav = takes.get(take) as Uint8Array;
    if (carrierTurns.some((turns) => turns % 1 !== 0)) {
      if (!copyTurned(wav, layout, startFrame, endFrame, carrierTurns, out, at)) return null;
    } else {
      out.set(wav.subarray(layout.dataOffset + startFrame * block, layout.dataOffset + endFrame * block), at);
    }
    at += (endFrame - startFrame) * block;
  }
  return out;
}

/** Whether two bodies are the same bytes. */
export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
