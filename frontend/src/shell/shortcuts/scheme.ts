import type { ThemeInfo } from "../theme/themes";
import { canToggleScheme } from "../theme/themes";

export type ResolvedScheme = "light" | "dark";

/**
 * The scheme after mod+J: flipped under a theme that follows the system, unchanged under one
 * with a fixed scheme.
 */
export function toggledScheme(theme: ThemeInfo, current: ResolvedScheme): ResolvedScheme {
  if (!canToggleScheme(theme)) return current;
  return current === "dark" ? "light" : "dark";
}
