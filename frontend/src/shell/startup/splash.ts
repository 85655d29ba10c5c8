// Timing of the splash: the bar fills 6 % every 100 ms; the splash closes 1700 ms after opening
// (500 ms when the system asks for reduced motion) and fades out over 300 ms.

export const PROGRESS_STEP = 6;
export const PROGRESS_INTERVAL_MS = 100;
export const FADE_MS = 300;

export function splashDurationMs(reducedMotion: boolean): number {
  return reducedMotion ? 500 : 1700;
}

/** The bar's percentage after `ticks` intervals. */
export function progressAfter(ticks: number): number {
  return Math.min(100, ticks * PROGRESS_STEP);
}

/** Automated runs (a web driver, or ?skipModals=true) skip the splash, the tour and the update prompt. */
export function isAutomatedRun(webdriver: boolean, search: string): boolean {
  return webdriver || new URLSearchParams(search).get("skipModals") === "true";
}
