import { cleanExportName } from "../shared";

// Names of takes and of the files the page writes.

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const two = (n: number) => String(n).padStart(2, "0");

/** "PO-33 Backup {day} {Mon} {year}, {HH}:{MM}" for a take recorded at `at`. */
export function takeName(at: Date): string {
  return `PO-33 Backup ${at.getDate()} ${MONTHS[at.getMonth()]} ${at.getFullYear()}, ${two(at.getHours())}:${two(at.getMinutes())}`;
}

/** "po33-recording-{YYYY-MM-DD}T{HH}-{MM}-{SS}.wav", or "…-take{n}.wav" for one of several takes. */
export function recordingFileName(at: Date, take?: number): string {
  const stamp = `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}T${two(at.getHours())}-${two(at.getMinutes())}-${two(at.getSeconds())}`;
  return `po33-recording-${stamp}${take === undefined ? "" : `-take${take}`}.wav`;
}

const three = (n: number) => String(n).padStart(3, "0");

/** "{backup name}-sound-{NNN}-provisional.wav". */
export function soundFileName(backupName: string, index: number): string {
  return cleanExportName(backupName, `-sound-${three(index)}-provisional.wav`);
}

/** "{backup name}-{kind}-{NNN}.bin". */
export function objectFileName(backupName: string, kind: "pattern" | "sound", index: number): string {
  return cleanExportName(backupName, `-${kind}-${three(index)}.bin`);
}

/** When a waiting take was recorded, in words: "today at 10:15", "yesterday at 9:02", "on 3 Mar at 18:40". */
export function whenWords(at: Date, now: Date): string {
  const time = `${at.getHours()}:${two(at.getMinutes())}`;
  const day = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  const days = Math.round((day(now) - day(at)) / 86_400_000);
  if (days === 0) return `today at ${time}`;
  if (days === 1) return `yesterday at ${time}`;
  return `on ${at.getDate()} ${MONTHS[at.getMonth()]} at ${time}`;
}
