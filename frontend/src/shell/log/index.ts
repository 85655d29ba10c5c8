import { SessionLog } from "./sessionLog";

/** The app's one session log. */
export const sessionLog = new SessionLog();

/** Shorthands for explicit log calls (always forwarded to the platform log). */
export const log = {
  info: (...args: unknown[]) => sessionLog.write("info", ...args),
  warn: (...args: unknown[]) => sessionLog.write("warn", ...args),
  error: (...args: unknown[]) => sessionLog.write("error", ...args),
};
