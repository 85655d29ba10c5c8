// How long a take may run. The stereo recorder's limit R comes from the memory a take may use
// (its samples plus the copies made when it is decoded); the mono recorder has no such formula,
// so it gets a hard cap of its whole timeline — lead-in, armed wait and budget — plus a margin.

const MIB = 1024 * 1024;

/** The lead-in before a take is armed, in seconds. */
export const LEAD_IN_S = 5;
/** Slack added to the mono cap so a take that starts at the end of its wait still fits. */
export const MONO_CAP_MARGIN_S = 10;

/** Recording limit R in whole seconds of the stereo recorder at `sampleRate`, 0..360. */
export function stereoRecordingLimit(sampleRate: number): number {
  const seconds = Math.floor((512 * MIB - 48 * MIB) / (14 * sampleRate + 187500) - 5);
  return Math.min(360, Math.max(0, seconds));
}

/** The stereo armed wait: what R leaves after the budget of 270 s and three 5 s margins. */
export function stereoArmedWait(sampleRate: number): number {
  return Math.max(0, Math.floor(stereoRecordingLimit(sampleRate) - 270 - 5 - 5 - 5));
}

/** The mono recorder's cap: lead-in + armed wait + budget + margin, in seconds. */
export function monoRecordingCap(budgetS: number, armedWaitS: number): number {
  return LEAD_IN_S + armedWaitS + budgetS + MONO_CAP_MARGIN_S;
}
