import { invoke } from "../../ipc";
import type { LogLevel } from "../log/sessionLog";

// The shell's log service numbers levels 1 (trace) to 5 (error).
const LEVEL_NUMBERS: Record<LogLevel, number> = { log: 3, info: 3, warn: 4, error: 5 };

/** Writes one line to the shell's session log file at `level`. */
export async function writePlatformLog(level: LogLevel, message: string): Promise<void> {
  await invoke("plugin:log|log", { level: LEVEL_NUMBERS[level], message });
}
