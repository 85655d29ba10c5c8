// The transfer's loudness over time, for the picture of what is being sent: the peak of each of
// `count` equal stretches, so the bars still show a sound that cuts in and out.

export function levelBars(samples: Float32Array, count: number): number[] {
  const bars = new Array<number>(count).fill(0);
  if (samples.length === 0) return bars;
  for (let bar = 0; bar < count; bar++) {
    const from = Math.floor((bar * samples.length) / count);
    const to = Math.max(from + 1, Math.floor(((bar + 1) * samples.length) / count));
    let peak = 0;
    for (let i = from; i < to && i < samples.length; i++) peak = Math.max(peak, Math.abs(samples[i]));
    bars[bar] = Math.min(1, peak);
  }
  return bars;
}
