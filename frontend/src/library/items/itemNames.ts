// Names the app gives to what the user saves, from the local date and time.

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

const twoDigits = (n: number) => String(n).padStart(2, "0");

/** "15 Dec 2026" */
function dayMonthYear(date: Date): string {
  return `${date.getDate()} ${MONTHS[date.getMonth()]} ${date.getFullYear()}`;
}

/**
 * The prefix and the date: "Kit 15 Dec 2026". A prefix that ends in a number is set off by a
 * comma so the two numbers don't run together: "Pattern 3, 15 Dec 2026".
 */
export function defaultItemName(prefix: string, date: Date): string {
  return `${prefix}${/\d$/.test(prefix) ? ", " : " "}${dayMonthYear(date)}`;
}

/** The name of a kit prepared for Microtonic: "Kit 2026-12-15". */
export function microtonicKitName(date: Date): string {
  return `Kit ${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}`;
}

/** The Studio saved just before the demo kit replaces it: "Before Demo Kit 15 Dec 2026, 09:05". */
export function beforeDemoKitName(date: Date): string {
  return `Before Demo Kit ${dayMonthYear(date)}, ${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
}
