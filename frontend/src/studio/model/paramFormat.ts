// How parameter quantities are shown in the sound editor.

function kilohertz(hz: number): string {
  return `${(hz / 1000).toFixed(2)} kHz`;
}

/** Whole hertz, or kHz with two decimals from 1000 Hz on. */
export function formatWholeHertz(hz: number): string {
  const whole = Math.round(hz);
  return whole < 1000 ? `${whole} Hz` : kilohertz(hz);
}

/** Rates reach well below 1 Hz: two decimals below 1 Hz, one below 100 Hz, whole from there. */
export function formatRateHertz(hz: number): string {
  if (hz === 0) return "0 Hz";
  if (Number(hz.toFixed(2)) < 1) return `${hz.toFixed(2)} Hz`;
  if (Number(hz.toFixed(1)) < 100) return `${hz.toFixed(1)} Hz`;
  return formatWholeHertz(hz);
}

/** Milliseconds: one decimal below 10 ms, whole below 1000 ms, then seconds with two decimals. */
export function formatMilliseconds(ms: number): string {
  if (ms === 0) return "0 ms";
  if (Number(ms.toFixed(1)) < 10) return `${ms.toFixed(1)} ms`;
  const whole = Math.round(ms);
  return whole < 1000 ? `${whole} ms` : `${(ms / 1000).toFixed(2)} s`;
}

/** A signed quantity: "+" when the shown value is zero or more (never "-0.0"). */
export function formatSigned(value: number, decimals: number, unit: string): string {
  const magnitude = Math.abs(value).toFixed(decimals);
  const negative = value < 0 && Number(magnitude) !== 0;
  return `${negative ? "-" : "+"}${magnitude} ${unit}`;
}

/** A whole percentage, as in "35%". */
export function formatPercent(percent: number): string {
  return `${Math.round(percent)}%`;
}
