// A sound drawn small: the lowest and highest sample in each of `columns` equal stretches.

export function waveformPeaks(samples: Float32Array, columns: number): { low: Float32Array; high: Float32Array } {
  const low = new Float32Array(columns);
  const high = new Float32Array(columns);
  if (samples.length === 0) return { low, high };
  for (let c = 0; c < columns; c++) {
    const from = Math.floor((c * samples.length) / columns);
    const to = Math.max(from + 1, Math.floor(((c + 1) * samples.length) / columns));
    let min = samples[from];
    let max = samples[from];
    for (let i = from + 1; i < to && i < samples.length; i++) {
      if (samples[i] < min) min = samples[i];
      if (samples[i] > max) max = samples[i];
    }
    low[c] = min;
    high[c] = max;
  }
  return { low, high };
}
