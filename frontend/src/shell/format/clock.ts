/** Minutes and zero-padded seconds, the fraction dropped toward zero: 12.4 → "0:12", 75.9 → "1:15". */
export function mmss(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}
