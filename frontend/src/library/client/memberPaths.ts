import { PluginError } from "./pluginError";

// Every reply that names members is checked before the app writes anything from it, so that a
// damaged record can never lead a write-back outside its own place.

const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;

/** Whether `path` is a safe member path: relative, forward slashes, no odd segments. */
function isSafeMemberPath(path: unknown): boolean {
  if (typeof path !== "string" || path === "") return false;
  if (path.startsWith("/") || path.includes("\\") || CONTROL.test(path)) return false;
  return path.split("/").every((segment) => segment !== "" && segment !== "." && segment !== ".." && !/[ .]$/.test(segment));
}

function collectPaths(value: unknown, into: unknown[]): void {
  if (Array.isArray(value)) {
    for (const element of value) collectPaths(element, into);
    return;
  }
  if (typeof value !== "object" || value === null) return;
  const record = value as Record<string, unknown>;
  if (Array.isArray(record.members)) {
    for (const member of record.members) into.push((member as { path?: unknown } | null)?.path);
  }
  // Members sit in an entry's body, an asset result or a page of assets.
  for (const key of ["item", "asset", "capture", "items"]) collectPaths(record[key], into);
}

/**
 * Throws `invalid-path` "{command} returned invalid member paths: {paths}" when any member named
 * in `reply` has an unsafe path; returns the reply otherwise.
 */
export function checkMemberPaths<T>(command: string, reply: T): T {
  const paths: unknown[] = [];
  collectPaths(reply, paths);
  const bad = paths.filter((path) => !isSafeMemberPath(path));
  if (bad.length > 0) {
    throw new PluginError("invalid-path", `${command} returned invalid member paths: ${bad.map((path) => JSON.stringify(path) ?? String(path)).join(", ")}`);
  }
  return reply;
}
