import type { MonoTake } from "../../decode";

// One recording of the device's backup as the receive side keeps it: from the input or from a
// WAV the user opened.

export type ReceivedTake = MonoTake & ReceivedTakeInfo;

export interface ReceivedTakeInfo {
  /** Increases with every take of the app's lifetime. */
  readonly sequence: number;
  readonly source: "mic" | "file";
  /** The name the result is saved under unless the user changes it. */
  readonly name: string;
  /** The opened file's own name, for the log. */
  readonly fileName?: string;
  /** When it was recorded or opened, in ms since the epoch: names the saved WAV. */
  readonly recordedAt: number;
  /** The largest sample magnitude, to tell a clipping or a very quiet input. */
  readonly peak: number;
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const twoDigits = (n: number) => String(n).padStart(2, "0");

/** "PO-32 Backup 15 Dec 2026, 09:05", in local time. */
export function recordedTakeName(date: Date): string {
  return `PO-32 Backup ${date.getDate()} ${MONTHS[date.getMonth()]} ${date.getFullYear()}, ${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
}

/** A file's name without its extension. */
export function fileTakeName(fileName: string): string {
  return fileName.replace(/\.[^./\\]*$/, "");
}

export function peakOf(samples: Float32Array): number {
  let peak = 0;
  for (let i = 0; i < samples.length; i++) {
    const magnitude = Math.abs(samples[i]);
    if (magnitude > peak) peak = magnitude;
  }
  return peak;
}

/** "po32-capture-2026-12-15T09-05-07.wav", with "-take2" before the extension for one of several takes. */
export function recordingFileName(recordedAt: number, take: number | null): string {
  const d = new Date(recordedAt);
  const stamp = `${d.getFullYear()}-${twoDigits(d.getMonth() + 1)}-${twoDigits(d.getDate())}T${twoDigits(d.getHours())}-${twoDigits(d.getMinutes())}-${twoDigits(d.getSeconds())}`;
  return `po32-capture-${stamp}${take === null ? "" : `-take${take}`}.wav`;
}
