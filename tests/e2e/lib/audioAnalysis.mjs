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
  // The last sample at or above half the threshold, `rise` ago or more. A recording may begin
  // inside a hit, so its start counts as loud.
  let lastLoud = 0;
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
 * Matches `times` to a grid of `count` slots `step` seconds apart, numbered from the first onset.
 * The grid's place is fitted to the onsets (the median of their offsets from their slots), once
 * for each stretch between `breaks` (times where the recording may have jumped). Returns every
 * slot with the time it falls at, its onset and error (null where nobody hit it), and the onsets
 * that fit no free slot.
 */
export function fitGrid(times, step, count, breaks = []) {
  if (times.length === 0) return { slots: Array.from({ length: count }, (_, slot) => ({ slot, at: NaN, time: null, error: null })), extra: [] };
  const first = times[0];
  const stretchOf = (t) => breaks.filter((b) => b <= t).length;
  const inRange = times.filter((t) => Math.round((t - first) / step) < count);
  const offsets = new Map();
  for (const t of inRange) {
    const stretch = stretchOf(t);
    if (!offsets.has(stretch)) offsets.set(stretch, []);
    offsets.get(stretch).push(t - Math.round((t - first) / step) * step);
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const fitted = new Map([...offsets].map(([stretch, values]) => [stretch, median(values)]));
  const startOf = (t) => fitted.get(stretchOf(t)) ?? fitted.get(0) ?? first;
  const slots = Array.from({ length: count }, (_, slot) => ({ slot, at: startOf(first + slot * step) + slot * step, time: null, error: null }));
  const extra = [];
  for (const t of inRange) {
    const start = startOf(t);
    const slot = Math.round((t - start) / step);
    if (slot < 0 || slot >= count || slots[slot].time !== null) extra.push({ slot, time: t });
    else slots[slot] = { ...slots[slot], time: t, error: t - (start + slot * step) };
  }
  return { slots, extra };
}

/**
 * The stretches [from, to) in seconds where the app's stream brought nothing to the sound
 * server. While it plays, the app keeps a constant offset 120 dB down on its output, so true
 * digital silence after the stream's first sample means the web view's audio thread delivered
 * no data in time (a starved machine), not that the player left a rest.
 */
export function streamGaps(samples, rate, { floor = 1e-7, shortest = 0.001 } = {}) {
  const first = samples.findIndex((value) => Math.abs(value) >= floor);
  const gaps = [];
  if (first < 0) return gaps;
  let from = -1;
  for (let n = first; n <= samples.length; n++) {
    const silent = n < samples.length && Math.abs(samples[n]) < floor;
    if (silent && from < 0) from = n;
    if (!silent && from >= 0) {
      if (n - from >= shortest * rate) gaps.push([from / rate, n / rate]);
      from = -1;
    }
  }
  return gaps;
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
