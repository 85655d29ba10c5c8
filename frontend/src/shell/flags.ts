import { KEYS } from "./prefs/keys";
import { parseFlag } from "./prefs/parse";
import { readKey } from "./prefs/storage";

export interface FeatureFlags {
  betaTester: boolean;
  po33Support: boolean;
}

/** The PO-33 pages show in Beta Tester Mode or when the developer switch is on. */
export function po33PagesOn(flags: FeatureFlags): boolean {
  return flags.betaTester || flags.po33Support;
}

export function readFeatureFlags(): FeatureFlags {
  return { betaTester: parseFlag(readKey(KEYS.betaTester)), po33Support: parseFlag(readKey(KEYS.po33Support)) };
}
