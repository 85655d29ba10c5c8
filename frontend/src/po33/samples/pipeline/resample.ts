// Band-limited resampling by windowed-sinc interpolation: each output sample is the sum of the
// input around its position weighted by a Blackman-windowed sinc whose cut-off sits just below
// the lower of the two Nyquist frequencies, so that nothing above it folds back as aliasing.
// The kernel is read from a table with linear interpolation between its points.

/** Zero crossings of the sinc on each side of the centre. */
const ZERO_CROSSINGS = 10;
/** Table points per zero crossing. */
const TABLE_RESOLUTION = 512;
/** The pass band ends this far below Nyquist, leaving the window room to roll off. */
const CUT_OFF = 0.95;

const KERNEL = (() => {
  const points = ZERO_CROSSINGS * TABLE_RESOLUTION;
  const table = new Float64Array(points + 2);
  for (let i = 0; i <= points; i++) {
    const x = i / TABLE_RESOLUTION;
    const sinc = x === 0 ? 1 : Math.sin(Math.PI * x) / (Math.PI * x);
    const u = x / ZERO_CROSSINGS;
    const window = 0.42 + 0.5 * Math.cos(Math.PI * u) + 0.08 * Math.cos(2 * Math.PI * u);
    table[i] = sinc * window;
  }
  return table;
})();

/** The kernel at `x` zero crossings from its centre. */
function kernel(x: number): number {
  const at = Math.abs(x) * TABLE_RESOLUTION;
  const i = Math.floor(at);
  if (i >= ZERO_CROSSINGS * TABLE_RESOLUTION) return 0;
  const fraction = at - i;
  return KERNEL[i] + (KERNEL[i + 1] - KERNEL[i]) * fraction;
}

/** How many samples `frames` at `fromRate` become at `toRate`. */
export function resampledLength(frames: number, fromRate: number, toRate: number): number {
  return Math.round((frames * toRate) / fromRate);
}

/**
 * `samples` taken from `fromRate` to `toRate`. Rates need not be whole numbers: reading a sound
 * as if it ran at a higher rate than its own speeds it up.
 */
export function resample(samples: Float32Array, fromRate: number, toRate: number): Float32Array {
  if (fromRate === toRate) return Float32Array.from(samples);
  const out = new Float32Array(resampledLength(samples.length, fromRate, toRate));
  const step = fromRate / toRate;
  // Scale of the kernel: below 1 when going down, so that it also filters the input.
  const scale = Math.min(1, toRate / fromRate) * CUT_OFF;
  const reach = ZERO_CROSSINGS / scale;
  for (let m = 0; m < out.length; m++) {
    const centre = m * step;
    const first = Math.max(0, Math.ceil(centre - reach));
    const last = Math.min(samples.length - 1, Math.floor(centre + reach));
    let sum = 0;
    for (let k = first; k <= last; k++) sum += samples[k] * kernel((centre - k) * scale);
    out[m] = sum * scale;
  }
  return out;
}
