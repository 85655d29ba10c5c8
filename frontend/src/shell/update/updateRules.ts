// The rules of the update check: what a valid answer is, which download fits this machine, and
// when an offer is shown. Pure functions over plain values; the caller supplies the clock.

export const CACHE_MS = 300 * 1000;
export const DISMISS_MS = 7 * 24 * 60 * 60 * 1000;
export const CRITICAL_FALLBACK_MESSAGE = "This update fixes a security or reliability problem. Please install it.";

export type Severity = "critical" | "recommended";

export interface DownloadEntry {
  url: string;
  sha256: string;
  size?: number;
}

export interface UpdateAnswer {
  updateAvailable: boolean;
  latestVersion: string;
  currentVersion: string;
  severity?: Severity;
  message?: string;
  downloads?: Record<string, Record<string, unknown>>;
}

export interface CachedAnswer {
  data: UpdateAnswer;
  timestamp: number;
}

export interface Dismissal {
  version: string;
  timestamp: number;
}

export interface MachineInfo {
  /** "darwin", "win32", "linux" or "android". */
  platform: string;
  /** "x64" or "arm64". */
  arch: "x64" | "arm64";
  /** Installed from a .deb package (Linux). */
  fromDeb: boolean;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/**
 * The answer when it has the required fields with the right types (a boolean `updateAvailable`,
 * string versions, a known severity when present, objects for `downloads`); null otherwise.
 */
export function parseUpdateAnswer(value: unknown): UpdateAnswer | null {
  if (!isRecord(value)) return null;
  const { updateAvailable, latestVersion, currentVersion, severity, message, downloads } = value;
  if (typeof updateAvailable !== "boolean" || typeof latestVersion !== "string" || typeof currentVersion !== "string") return null;
  if (severity !== undefined && severity !== null && severity !== "critical" && severity !== "recommended") return null;
  if (message !== undefined && message !== null && typeof message !== "string") return null;
  if (downloads !== undefined && downloads !== null && !(isRecord(downloads) && Object.values(downloads).every(isRecord))) return null;
  const answer: UpdateAnswer = { updateAvailable, latestVersion, currentVersion };
  if (typeof severity === "string") answer.severity = severity;
  if (typeof message === "string") answer.message = message;
  if (isRecord(downloads)) answer.downloads = downloads as Record<string, Record<string, unknown>>;
  return answer;
}

/** The node.js-style architecture name of the shell's one ("x86_64" → "x64", "aarch64" → "arm64"). */
export function normaliseArch(arch: string): "x64" | "arm64" {
  return /^(aarch64|arm64)$/i.test(arch) ? "arm64" : "x64";
}

function asDownload(value: unknown): DownloadEntry | null {
  if (!isRecord(value) || typeof value.url !== "string" || typeof value.sha256 !== "string") return null;
  if (!/^[0-9a-fA-F]{64}$/.test(value.sha256)) return null;
  return { url: value.url, sha256: value.sha256.toLowerCase(), size: typeof value.size === "number" ? value.size : undefined };
}

/**
 * The download for this machine: under the platform, on Android "universal" first, on Linux
 * from a .deb the architecture followed by "-deb", then the architecture itself. An entry needs
 * a url and a 64-digit SHA-256.
 */
export function downloadFor(answer: UpdateAnswer, machine: MachineInfo): DownloadEntry | null {
  const byArch = answer.downloads?.[machine.platform];
  if (!byArch) return null;
  const names: string[] = [];
  if (machine.platform === "android") names.push("universal");
  if (machine.platform === "linux" && machine.fromDeb) names.push(`${machine.arch}-deb`);
  names.push(machine.arch);
  for (const name of names) {
    const entry = asDownload(byArch[name]);
    if (entry) return entry;
  }
  return null;
}

/** The cached answer when it is younger than 300 seconds at `now`. */
export function freshCache(cache: unknown, now: number): UpdateAnswer | null {
  if (!isRecord(cache) || typeof cache.timestamp !== "number") return null;
  if (now - cache.timestamp >= CACHE_MS || now < cache.timestamp) return null;
  return parseUpdateAnswer(cache.data);
}

/** Whether `dismissal` still mutes `version` at `now` (within 7 days of dismissing it). */
export function isDismissed(dismissal: unknown, version: string, now: number): boolean {
  if (!isRecord(dismissal) || dismissal.version !== version || typeof dismissal.timestamp !== "number") return false;
  return now - dismissal.timestamp < DISMISS_MS;
}

export interface Offer {
  version: string;
  severity: Severity;
  message: string | null;
  download: DownloadEntry;
}

/**
 * The offer to show, or null: an update must be available with a download for this machine, and
 * be critical, or recommended and not dismissed for this version in the last 7 days. An answer
 * without a severity offers nothing automatically. A critical offer without a message gets the
 * standard one.
 */
export function decideOffer(answer: UpdateAnswer, machine: MachineInfo, dismissal: unknown, now: number): Offer | null {
  if (!answer.updateAvailable) return null;
  const download = downloadFor(answer, machine);
  if (!download) return null;
  if (answer.severity === "critical") {
    return { version: answer.latestVersion, severity: "critical", message: answer.message ?? CRITICAL_FALLBACK_MESSAGE, download };
  }
  if (answer.severity === "recommended" && !isDismissed(dismissal, answer.latestVersion, now)) {
    return { version: answer.latestVersion, severity: "recommended", message: answer.message ?? null, download };
  }
  return null;
}

/** Sizes in B, KB, MB or GB (base 1024, two decimals for KB and above). */
export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const units = ["KB", "MB", "GB"];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value.toFixed(2)} ${units[unit]}`;
}

/** The saved file's name: "Voltane-{version}{extension}", the extension taken from the url. */
export function downloadFileName(version: string, url: string): string {
  const path = url.split(/[?#]/)[0];
  const file = path.slice(path.lastIndexOf("/") + 1);
  const match = /(\.tar\.gz|\.[A-Za-z0-9]+)$/.exec(file);
  return `Voltane-${version}${match ? match[1] : ""}`;
}
