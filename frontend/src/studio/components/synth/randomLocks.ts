import { PARAM_GROUPS, type ParamGroup } from "../../model/params";
import { readKey, writeKey } from "../../../shell/prefs/storage";

// The groups the user has locked against randomising and mutating, kept between runs.

export const RANDOM_LOCKS_KEY = "po32-random-locks";

const GROUP_ORDER: readonly ParamGroup[] = PARAM_GROUPS.map((entry) => entry.group);

/**
 * The locked groups a stored text names: a JSON list of group names. Anything that is not such a
 * list reads as no locks; unknown names are dropped, so a renamed or misspelt group never blocks
 * the rest. The result follows the editor's group order, each group once.
 */
export function parseLocks(text: string | null): ParamGroup[] {
  if (text === null) return [];
  let names: unknown;
  try {
    names = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(names)) return [];
  return GROUP_ORDER.filter((group) => names.includes(group));
}

export function readLocks(): ParamGroup[] {
  return parseLocks(readKey(RANDOM_LOCKS_KEY));
}

/** The locks with `group` locked or unlocked, stored at once. */
export function storeLock(locks: readonly ParamGroup[], group: ParamGroup, locked: boolean): ParamGroup[] {
  const next = GROUP_ORDER.filter((g) => (g === group ? locked : locks.includes(g)));
  writeKey(RANDOM_LOCKS_KEY, JSON.stringify(next));
  return next;
}
