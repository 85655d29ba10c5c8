import { plural } from "../../../studio/actions/snapshot";
import { isCompleteBackup, type DecodedRecording } from "../../decode";
import type { ReceivedTake } from "../takes/receivedTake";

// What a final result says about itself: what came through, how the reading went, and how the
// input level was.

const CLIPS = 0.99;
const QUIET = 0.05;

/** How many distinct sounds and patterns came through. */
export function receivedCounts(result: DecodedRecording): { sounds: number; patterns: number } {
  return {
    sounds: new Set(result.patches.map((patch) => patch.instrument)).size,
    patterns: new Set(result.patterns.map((pattern) => pattern.patternNumber)).size,
  };
}

/** Whether the reading needed the recovery decoder to mend or skip something. */
export function wasRepaired(result: DecodedRecording): boolean {
  const recovery = result.recovery;
  return recovery !== null && (recovery.repairedBits > 0 || recovery.redemodulated > 0 || recovery.skippedEvents > 0);
}

/** The lines of the result summary, in order. */
export function resultSummary(result: DecodedRecording, takes: readonly ReceivedTake[]): string[] {
  const { sounds, patterns } = receivedCounts(result);
  const lines = [
    result.state ? `${plural(sounds, "sound")}, ${plural(patterns, "pattern")} and the timing came through.` : `${plural(sounds, "sound")} and ${plural(patterns, "pattern")} came through.`,
  ];
  if (!result.done) lines.push("The recording ended early.");
  const skipped = result.recovery?.skippedEvents ?? 0;
  if (skipped > 0) lines.push(`${plural(skipped, "damaged part")} ${skipped === 1 ? "was" : "were"} skipped.`);
  else if (wasRepaired(result)) lines.push("Some errors were repaired.");
  const recorded = takes.filter((take) => take.source === "mic");
  if (recorded.some((take) => take.peak >= CLIPS)) lines.push("It clips: lower the input level.");
  if (recorded.some((take) => take.peak > 0 && take.peak < QUIET)) lines.push("It is very quiet: raise the input level.");
  return lines;
}

/**
 * The result's title and what to do with it. A complete backup that the recovery decoder had to
 * mend says so, rather than claiming it read without errors.
 */
export function resultTitle(result: DecodedRecording): { title: string; body: string } {
  if (!isCompleteBackup(result)) {
    return { title: "Some of the Backup Came Through", body: "Part of it didn't read. You can still save or load what did, or record it again." };
  }
  if (wasRepaired(result)) {
    return { title: "Backup Ready", body: "It read after I repaired some errors. Check it in the Studio before you rely on it, or name it and save it." };
  }
  return { title: "Backup Ready", body: "It read without errors. Load it in the Studio, or name it and save it." };
}
