// Input levels as the meters and the detectors read them: the peak of the last 256 samples on a
// scale where −60 dBFS and below read 0 and full scale reads 1.

/** Frames whose peak makes one level reading. */
export const LEVEL_WINDOW_FRAMES = 256;

/** (20·log10(p) + 60) / 60 clamped to 0..1; silence (p ≤ 0) reads 0. */
export function levelFromPeak(peak: number): number {
  if (!(peak > 0)) return 0;
  const level = (20 * Math.log10(peak) + 60) / 60;
  return Math.min(1, Math.max(0, level));
}

/** The level of the LEVEL_WINDOW_FRAMES samples of `samples` that end before `end`. */
export function levelAt(samples: ArrayLike<number>, end: number = samples.length): number {
  let peak = 0;
  for (let i = Math.max(0, end - LEVEL_WINDOW_FRAMES); i < end; i++) {
    const magnitude = Math.abs(samples[i]);
    if (magnitude > peak) peak = magnitude;
  }
  return levelFromPeak(peak);
}
