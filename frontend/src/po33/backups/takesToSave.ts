import type { Po33DecodeResult } from "../shared";
import type { HeldTake } from "./backupsState";

export interface TakeSummaryToSave {
  seconds: number;
  bytes: number;
  /** [start, end] seconds of this take used in the joined recording. */
  used: [number, number][];
  wav: Uint8Array;
}

/** The takes of a merged result with the stretches of each the joined recording uses. */
export function takesToSave(result: Po33DecodeResult, takes: readonly HeldTake[]): TakeSummaryToSave[] {
  const rate = result.report.sampleRate;
  return takes.map((take) => ({
    seconds: take.entry.seconds,
    bytes: take.wav.length,
    used: (result.merge?.joined ?? []).filter((segment) => segment.take === take.id).map((segment): [number, number] => [segment.startFrame / rate, segment.endFrame / rate]),
    wav: take.wav,
  }));
}
