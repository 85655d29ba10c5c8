import { UserFacingError } from "../actions/userFacingError";

// Rules that turn a save through the native save dialog that has stalled into an error, so the
// user is never left waiting on nothing.

export const AFTER_DIALOG_MS = 10_000;

export const DIALOG_FAILED_MESSAGE = "I couldn't open the save dialog, so nothing was saved. Close the app and open it again, then try again.";

export function stalledSaveMessage(name: string): string {
  return `I couldn't finish saving ${name}, so the file in the folder you chose may be empty. Delete it and try again.`;
}

/** How long a write of `bytes` may take: 30 s plus 2 s per started megabyte. */
export function writeDeadlineMs(bytes: number): number {
  return 30_000 + 2_000 * Math.ceil(bytes / 1_000_000);
}

export type DialogOutcome = { kind: "chosen"; path: string } | { kind: "cancelled" } | { kind: "failed" };

/**
 * What a save dialog's answer means: a path is chosen; no path after the dialog hid the page is a
 * dismissal; no path without the page ever being hidden means the dialog never showed.
 */
export function dialogOutcome(path: string | null, pageWasHidden: boolean): DialogOutcome {
  if (path) return { kind: "chosen", path };
  return pageWasHidden ? { kind: "cancelled" } : { kind: "failed" };
}

/** Rejects with the stalled-save error when `work` takes longer than `ms`. */
export function withDeadline<T>(work: Promise<T>, ms: number, name: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new UserFacingError(stalledSaveMessage(name))), ms);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

/** Watches the page's visibility while a dialog is open. */
export class VisibilityWatch {
  hidden = false;
  private shownAgainAt: number | null = null;
  private readonly onChange = () => {
    if (document.visibilityState === "hidden") this.hidden = true;
    else if (this.hidden) this.shownAgainAt = Date.now();
  };

  constructor() {
    document.addEventListener("visibilitychange", this.onChange);
  }

  /** Milliseconds left of the 10 s after the page came back, or null when it hasn't yet. */
  remainingAfterReturn(now = Date.now()): number | null {
    return this.shownAgainAt === null ? null : Math.max(0, AFTER_DIALOG_MS - (now - this.shownAgainAt));
  }

  stop(): void {
    document.removeEventListener("visibilitychange", this.onChange);
  }
}
