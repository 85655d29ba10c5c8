import type { Pattern } from "../../model/types";

/** Whether any step of the pattern plays a sound (accents alone are no steps). */
export function hasSteps(pattern: Pattern): boolean {
  return pattern.lanes.some((lane) => lane.some((cell) => cell.instrument > 0));
}
