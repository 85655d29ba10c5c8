// Reading a recording of the app's output: where hits start, how they sit on a grid of steps,
// how loud a pure tone is in a stretch, and how quiet it gets around a moment.

/**
 * The start times (seconds) of hits in `samples`: each first sample above `threshold` whose
 * preceding `silence` seconds stayed below half of it (the last millisecond, where a hit may
 * already be rising, excepted), so a hit's own wiggles never count as a new start.
 */
export function onsetTimes(samples, rate, { threshold, silence = 0.02 }) {
  const quietNeeded = Math.round(silence * rate);
  const rise = Math.round(0.001 * rate);
  const times = [];
  let lastLoud = -Infinity; // the last sample at or above half the threshold, `rise` ago or more
  let lastOnset = -Infinity;
  for (let n = 0; n < samples.length; n++) {
    if (n >= rise && Math.abs(samples[n - rise]) >= threshold / 2) lastLoud = n - rise;
    if (Math.abs(samples[n]) > threshold && n - lastLoud > quietNeeded && n - lastOnset > quietNeeded) {
      times.push(n / rate);
      lastOnset = n;
    }
  }
  return times;
}

/**
 * Matches `times` to a grid of `count` slots `step` seconds apart whose start is fitted to the
 * onsets (the median of their offsets from the slots counted from the first onset). Returns each
 * matched onset's error from its slot, the slots nobody hit and the onsets that fit no free slot.
 */
export function fitGrid(times, step, count) {
  if (times.length === 0) return { errors: [], missing: Array.from({ length: count }, (_, k) => k), extra: [], start: NaN };
  const first = times[0];
  const slotOf = (t) => Math.round((t - first) / step);
  const inRange = times.filter((t) => slotOf(t) >= 0 && slotOf(t) < count);
  const offsets = inRange.map((t) => t - slotOf(t) * step).sort((a, b) => a - b);
  const start = offsets[Math.floor(offsets.length / 2)];
  const taken = new Map();
  const extra = [];
  for (const t of inRange) {
    const slot = Math.round((t - start) / step);
    if (taken.has(slot) || slot < 0 || slot >= count) extra.push(t);
    else taken.set(slot, t - (start + slot * step));
  }
  const missing = Array.from({ length: count }, (_, k) => k).filter((k) => !taken.has(k));
  return { errors: [...taken.values()], missing, extra, start };
}

/** The amplitude of the `frequency` component of `samples[from..to)` (a single-bin DFT). */
export function toneAmplitude(samples, rate, frequency, from = 0, to = samples.length) {
  let re = 0;
  let im = 0;
  const w = (2 * Math.PI * frequency) / rate;
  for (let n = from; n < to; n++) {
    re += samples[n] * Math.cos(w * n);
    im -= samples[n] * Math.sin(w * n);
  }
  return (2 * Math.hypot(re, im)) / Math.max(1, to - from);
}

/** The largest magnitude in `samples[from..to)`. */
export function peakIn(samples, from, to) {
  let peak = 0;
  for (let n = Math.max(0, from); n < Math.min(samples.length, to); n++) peak = Math.max(peak, Math.abs(samples[n]));
  return peak;
}

/** Median and largest magnitude of `values`. */
export function spread(values) {
  const sorted = values.map(Math.abs).sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)] ?? NaN, max: sorted.at(-1) ?? NaN };
}
