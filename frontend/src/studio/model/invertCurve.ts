const HALVINGS = 48;

/**
 * The position x in 0..1 at which the monotonic `curve` shows `target`. A target at or beyond the
 * curve's value at either end gives that end, whichever way the curve runs (a falling curve, such
 * as a sweep time that shortens as the value rises, reaches its smallest value at 1). Inside the
 * range the interval is halved 48 times, moving towards the target in the curve's own direction.
 */
export function invertCurve(curve: (x: number) => number, target: number): number {
  const atZero = curve(0);
  const atOne = curve(1);
  const rising = atOne >= atZero;
  if (target <= Math.min(atZero, atOne)) return rising ? 0 : 1;
  if (target >= Math.max(atZero, atOne)) return rising ? 1 : 0;
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < HALVINGS; i++) {
    const mid = (lo + hi) / 2;
    // Below the target on a rising curve, or above it on a falling one: the answer lies higher.
    if ((curve(mid) < target) === rising) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}
