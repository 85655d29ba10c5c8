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

/** The step between output positions as a fraction num/den of input samples, when it is one with a small denominator. */
function rationalStep(fromRate: number, toRate: number): { num: number; den: number } | null {
  const step = fromRate / toRate;
  for (let den = 1; den <= MAX_PHASES; den++) {
    const num = Math.round(step * den);
    if (Math.abs(num - step * den) < 1e-9 * den) return { num, den };
  }
  return null;
}

/** Most phases a repeating pattern of output positions may have for its weights to be worked out once. */
const MAX_PHASES = 4096;

/**
 * `samples` taken from `fromRate` to `toRate`. Rates need not be whole numbers: reading a sound
 * as if it ran at a higher rate than its own speeds it up.
 */
export function resample(samples: Float32Array, fromRate: number, toRate: number): Float32Array {
  if (fromRate === toRate) return Float32Array.from(samples);
  const out = new Float32Array(resampledLength(samples.length, fromRate, toRate));
  // Scale of the kernel: below 1 when going down, so that it also filters the input.
  const scale = Math.min(1, toRate / fromRate) * CUT_OFF;
  const reach = ZERO_CROSSINGS / scale;
  const rational = rationalStep(fromRate, toRate);
  if (rational) resamplePhases(samples, out, rational, scale, reach);
  else resampleFree(samples, out, fromRate / toRate, scale, reach);
  return out;
}

/** Any step: each output's weights read from the kernel table as it goes. */
function resampleFree(samples: Float32Array, out: Float32Array, step: number, scale: number, reach: number): void {
  for (let m = 0; m < out.length; m++) {
    const centre = m * step;
    const first = Math.max(0, Math.ceil(centre - reach));
    const last = Math.min(samples.length - 1, Math.floor(centre + reach));
    let sum = 0;
    for (let k = first; k <= last; k++) sum += samples[k] * kernel((centre - k) * scale);
    out[m] = sum * scale;
  }
}

/**
 * A step of num/den input samples: output positions fall on den phases between input samples,
 * so the weights of each phase are worked out once (44.1 to 48 kHz has 160).
 */
function resamplePhases(samples: Float32Array, out: Float32Array, { num, den }: { num: number; den: number }, scale: number, reach: number): void {
  const side = Math.ceil(reach);
  const taps = 2 * side;
  const weights = new Float64Array(den * taps);
  for (let phase = 0; phase < den; phase++) {
    const fraction = phase / den;
    for (let j = 0; j < taps; j++) weights[phase * taps + j] = kernel((fraction + side - 1 - j) * scale) * scale;
  }
  for (let m = 0; m < out.length; m++) {
    const position = m * num;
    const phase = position % den;
    const first = (position - phase) / den - side + 1;
    const from = Math.max(0, -first);
    const to = Math.min(taps, samples.length - first);
    const row = phase * taps;
    let sum = 0;
    for (let j = from; j < to; j++) sum += samples[first + j] * weights[row + j];
    out[m] = sum;
  }
}
