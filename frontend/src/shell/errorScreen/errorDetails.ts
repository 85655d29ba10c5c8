// The text behind "Copy Details" and "Report Problem", and when Reload may re-render in place.

export const RETRY_WINDOW_MS = 10_000;
export const MAIL_DETAILS_LIMIT = 1500;

/** Every home-folder path (/Users/x, /home/x, C:\Users\x) shortened to "~". */
export function shortenHomePaths(text: string): string {
  return text
    .replace(/\/(?:Users|home)\/[^/\s:'")]+/g, "~")
    .replace(/\b[A-Za-z]:\\Users\\[^\\\s:'")]+/g, "~");
}

export interface DetailsInput {
  version: string;
  path: string;
  userAgent: string;
  error: unknown;
}

function errorBody(error: unknown): string {
  if (error instanceof Error) return error.stack && error.stack.includes(error.message) ? error.stack : `${error.name}: ${error.message}\n${error.stack ?? ""}`.trim();
  return String(error);
}

/** "Voltane {version}", "Page: {path}", "Browser: {agent}", an empty line, then the stack. */
export function errorDetails({ version, path, userAgent, error }: DetailsInput): string {
  return shortenHomePaths([`Voltane ${version}`, `Page: ${path}`, `Browser: ${userAgent}`, "", errorBody(error)].join("\n"));
}

/** A mailto: link to `address` for the report, with the first 1500 characters of the details. */
export function reportMailUrl(address: string, version: string, details: string): string {
  const subject = `Voltane ${version} crash`;
  const body = `What I was doing:\n\n\n${details.slice(0, MAIL_DETAILS_LIMIT)}`;
  return `mailto:${address}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}

/** Whether the error is a page module that failed to load (a re-render can't fix that). */
export function isModuleLoadFailure(error: unknown): boolean {
  const text = error instanceof Error ? `${error.name} ${error.message}` : String(error);
  return /dynamically imported module|Importing a module script failed|error loading dynamically imported module|ChunkLoadError|Unable to preload CSS/i.test(text);
}

/**
 * "in-place" re-renders the page; "full" reloads the whole web view: after a module failed to
 * load, or when the previous in-place retry was under 10 seconds ago (it didn't help).
 */
export function reloadMode(error: unknown, lastInPlaceRetryAt: number | null, now: number): "in-place" | "full" {
  if (isModuleLoadFailure(error)) return "full";
  if (lastInPlaceRetryAt !== null && now - lastInPlaceRetryAt < RETRY_WINDOW_MS) return "full";
  return "in-place";
}

/** The log line of a caught render error. */
export function caughtLine(error: unknown, view: string): string {
  const name = error instanceof Error ? error.name : "Error";
  const message = error instanceof Error ? error.message : String(error);
  return `ErrorBoundary caught: ${name}: ${message} (view=${view})`;
}
