// An audition of a kit plays its 16 sounds one after another, each cut short so the whole kit is
// heard in a few seconds; a short fade keeps the cut from clicking.

export const AUDITION_STEP_SECONDS = 0.33;
export const AUDITION_FADE_SECONDS = 0.005;

/**
 * The first `lengthSeconds` of `samples`, its last `fadeSeconds` faded linearly to silence. A
 * hit shorter than the cut keeps its own length (and its own ending).
 */
export function cutWithFade(samples: Float32Array, sampleRate: number, lengthSeconds: number, fadeSeconds: number): Float32Array {
  const length = Math.round(lengthSeconds * sampleRate);
  if (samples.length <= length) return samples.slice();
  const cut = samples.slice(0, length);
  const fade = Math.max(1, Math.round(fadeSeconds * sampleRate));
  for (let i = 0; i < fade; i++) cut[length - fade + i] *= (fade - 1 - i) / fade;
  return cut;
}
