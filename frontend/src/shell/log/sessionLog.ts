import { cutMessage } from "./cut";
import { formatArgs } from "./formatValue";
import { redact } from "./redact";

export type LogLevel = "log" | "info" | "warn" | "error";

export interface LogEntry {
  timestamp: string;
  level: LogLevel;
  message: string;
}

export const EMPTY_LOG_TEXT = "(No logs captured this session)";
const NORMAL_CAPACITY = 2000;
const VERBOSE_CAPACITY = 5000;

/** Writes one line to the platform's log; rejects when it couldn't. */
export type PlatformWriter = (level: LogLevel, message: string) => Promise<void>;

/**
 * The in-memory log of this run. Messages are cut and redacted before they are kept, so nothing
 * that leaves through "Copy Details" or the platform log carries secrets. Warnings, errors and
 * explicit log calls also go to the platform log, with at most `maxInFlight` writes pending;
 * further writes are dropped (the in-memory entry is still kept).
 */
export class SessionLog {
  private entries: LogEntry[] = [];
  private capacity = NORMAL_CAPACITY;
  private inFlight = 0;
  private writer: PlatformWriter | null = null;

  constructor(
    private readonly now: () => Date = () => new Date(),
    private readonly maxInFlight = 100,
  ) {}

  /** Keeps 5000 entries instead of 2000. */
  setVerbose(verbose: boolean): void {
    this.capacity = verbose ? VERBOSE_CAPACITY : NORMAL_CAPACITY;
    this.trim();
  }

  setPlatformWriter(writer: PlatformWriter | null): void {
    this.writer = writer;
  }

  /** An explicit log call of the app: kept and always written to the platform log. */
  write(level: LogLevel, ...args: unknown[]): LogEntry {
    const entry = this.keep(level, formatArgs(args));
    this.forward(entry);
    return entry;
  }

  /** Console output: kept; only warnings and errors go on to the platform log. */
  capture(level: LogLevel, args: readonly unknown[]): LogEntry {
    const entry = this.keep(level, formatArgs(args));
    if (level === "warn" || level === "error") this.forward(entry);
    return entry;
  }

  list(): readonly LogEntry[] {
    return this.entries;
  }

  /** One line per entry: timestamp, "[LEVEL]" padded to 7 characters, message. */
  text(): string {
    if (this.entries.length === 0) return EMPTY_LOG_TEXT;
    return this.entries.map((e) => `${e.timestamp} ${`[${e.level.toUpperCase()}]`.padEnd(7)} ${e.message}`).join("\n");
  }

  private keep(level: LogLevel, message: string): LogEntry {
    const entry: LogEntry = { timestamp: this.now().toISOString(), level, message: redact(cutMessage(message)) };
    this.entries.push(entry);
    this.trim();
    return entry;
  }

  private trim(): void {
    if (this.entries.length > this.capacity) this.entries.splice(0, this.entries.length - this.capacity);
  }

  private forward(entry: LogEntry): void {
    if (!this.writer || this.inFlight >= this.maxInFlight) return;
    this.inFlight++;
    this.writer(entry.level, entry.message)
      .catch(() => undefined)
      .finally(() => {
        this.inFlight--;
      });
  }
}
