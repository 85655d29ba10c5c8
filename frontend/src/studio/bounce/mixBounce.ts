import type { Choke } from "../playback/events";

// The bounce's mix: every hit placed at its sample, cut where the next hit of its lane starts
// with the player's short fade, summed, and brought under full scale as a whole when the sum
// clips. Pure, so it can run in a worker and be checked sample by sample.

export const BOUNCE_SAMPLE_RATE = 44100;
/** The peak a clipping mix is scaled down to. */
export const BOUNCE_PEAK = 0.98;

export interface MixEvent {
  /** The hit it plays, a key of `sounds`. */
  readonly key: string;
  /** Start in seconds. */
  readonly time: number;
  readonly gain: number;
  /** How the next hit of its lane cuts it; null when nothing does. */
  readonly choke: Choke | null;
}

export interface MixRequest {
  readonly events: readonly MixEvent[];
  /** The rendered hits by key; an event whose hit is missing stays silent. */
  readonly sounds: ReadonlyMap<string, Float32Array>;
  /** How long the patterns last; the mix is at least this long. */
  readonly seconds: number;
}

interface Span {
  readonly sound: Float32Array;
  readonly gain: number;
  readonly start: number;
  /** First sample not written. */
  readonly end: number;
  /** Where the fade begins, and the sample at which it reaches 0 (equal when there is none). */
  readonly fadeStart: number;
  readonly fadeEnd: number;
}

function spanOf(event: MixEvent, sound: Float32Array, at: (seconds: number) => number): Span {
  const start = at(event.time);
  const own = start + sound.length;
  if (!event.choke) return { sound, gain: event.gain, start, end: own, fadeStart: own, fadeEnd: own };
  const fadeEnd = at(event.choke.end);
  return { sound, gain: event.gain, start, end: Math.min(own, fadeEnd), fadeStart: at(event.choke.fadeStart), fadeEnd };
}

function addSpan(out: Float32Array, { sound, gain, start, end, fadeStart, fadeEnd }: Span): void {
  const held = Math.min(end, fadeStart);
  for (let n = start; n < held; n++) out[n] += sound[n - start] * gain;
  // A straight line from full level at fadeStart to 0 at fadeEnd.
  const fade = fadeEnd - fadeStart;
  for (let n = Math.max(start, fadeStart); n < end; n++) out[n] += sound[n - start] * gain * ((fadeEnd - n) / fade);
}

/** The mono mix of `request` at `sampleRate`. */
export function mixBounce({ events, sounds, seconds }: MixRequest, sampleRate = BOUNCE_SAMPLE_RATE): Float32Array {
  const at = (time: number) => Math.round(time * sampleRate);
  const spans: Span[] = [];
  for (const event of events) {
    const sound = sounds.get(event.key);
    if (sound) spans.push(spanOf(event, sound, at));
  }
  // Rounded up, but not past float noise: four 2-second patterns are exactly 352800 samples.
  let length = Math.ceil(seconds * sampleRate - 1e-6);
  for (const span of spans) length = Math.max(length, span.end);

  const out = new Float32Array(length);
  for (const span of spans) addSpan(out, span);

  let peak = 0;
  for (let n = 0; n < length; n++) peak = Math.max(peak, Math.abs(out[n]));
  if (peak > 1) {
    const scale = BOUNCE_PEAK / peak;
    for (let n = 0; n < length; n++) out[n] *= scale;
  }
  return out;
}
