// Normalising: the loudest sample lands at −1 dBFS, which leaves the unit's input a little room.

export const NORMALISED_PEAK = 10 ** (-1 / 20);

/** `samples` scaled in place so that their peak is −1 dBFS (clipped to ±1); silence stays silent. */
export function normalise(samples: Float32Array): Float32Array {
  let peak = 0;
  for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
  if (peak === 0 || !Number.isFinite(peak)) return samples;
  const gain = NORMALISED_PEAK / peak;
  for (let i = 0; i < samples.length; i++) samples[i] = Math.max(-1, Math.min(1, samples[i] * gain));
  return samples;
}
