// Sizes as the bin's header shows them: bytes below 1000, then KB, MB, GB and TB in steps of
// 1000, with one decimal below 100 and whole numbers from 100.

const UNITS = ["KB", "MB", "GB", "TB"];

export function sizeText(bytes: number): string {
  if (bytes < 1000) return `${bytes} B`;
  let value = bytes / 1000;
  let unit = 0;
  // A value that rounds up to 1000 reads better in the next unit ("1.0 MB", not "1000 KB").
  while (unit < UNITS.length - 1 && Math.round(value) >= 1000) {
    value /= 1000;
    unit++;
  }
  const oneDecimal = value.toFixed(1);
  return Number(oneDecimal) < 100 ? `${oneDecimal} ${UNITS[unit]}` : `${Math.round(value)} ${UNITS[unit]}`;
}
