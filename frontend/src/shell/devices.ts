import { KEYS } from "./prefs/keys";
import { parseJsonText } from "./prefs/parse";
import { readKey } from "./prefs/storage";

export const DEVICE_IDS = ["po32", "po33", "po35", "other"] as const;
export type DeviceId = (typeof DEVICE_IDS)[number];
/** The devices that have pages of their own. */
export type PageDevice = "po32" | "po33";

export const DEVICE_NAMES: Record<DeviceId, string> = {
  po32: "PO-32 Tonic",
  po33: "PO-33 K.O!",
  po35: "PO-35 Speak",
  other: "Another Pocket Operator",
};

export const DEVICE_DESCRIPTIONS: Record<DeviceId, string> = {
  po32: "Design drum sounds and patterns, then send them to it as audio.",
  po33: "Back up its memory and prepare samples to record into it.",
  po35: "Works with its drum sound (sound 16) only.",
  other: "PO-12 Rhythm, PO-28 Robot and the rest of the series.",
};

export const DEVICE_PAGES: Record<PageDevice, readonly string[]> = {
  po32: ["/studio", "/transfer", "/library", "/network"],
  po33: ["/po33", "/po33-samples"],
};

export const START_PAGES: Record<PageDevice, string> = { po32: "/studio", po33: "/po33" };

export function isDeviceId(value: unknown): value is DeviceId {
  return typeof value === "string" && (DEVICE_IDS as readonly string[]).includes(value);
}

/** Puts device ids in their fixed order, dropping unknown ones and repeats. */
export function normaliseDevices(ids: readonly unknown[]): DeviceId[] {
  return DEVICE_IDS.filter((id) => ids.includes(id));
}

/** The owned list from its stored JSON; null when it was never written or is unreadable. */
export function parseMyDevices(text: string | null): DeviceId[] | null {
  const value = parseJsonText(text);
  return Array.isArray(value) ? normaliseDevices(value) : null;
}

/**
 * The devices whose pages can be shown: the owned list with `po35` counted as `po32` (its sound
 * 16 is a PO-32 drum), kept to `po32`/`po33`; `po32` alone when that leaves nothing or when the
 * PO-33 pages are hidden.
 */
export function navigableDevices(owned: readonly DeviceId[], po33PagesOn: boolean): PageDevice[] {
  const mapped = owned.map((id) => (id === "po35" ? "po32" : id));
  const pageDevices = (["po32", "po33"] as const).filter((id) => mapped.includes(id));
  if (pageDevices.length === 0 || !po33PagesOn) return ["po32"];
  return pageDevices;
}

/** The stored active device if it is navigable, else the first navigable device. */
export function activeDevice(stored: string | null, navigable: readonly PageDevice[]): PageDevice {
  const found = navigable.find((id) => id === stored);
  return found ?? navigable[0];
}

/** The device whose page set holds `path`, or null for shared pages such as Settings. */
export function deviceOfPath(path: string): PageDevice | null {
  for (const device of ["po32", "po33"] as const) {
    if (DEVICE_PAGES[device].includes(path)) return device;
  }
  return null;
}

export interface DeviceState {
  owned: DeviceId[];
  /** Whether `po_my_devices` was ever written (the device picker opens only when it wasn't). */
  ownedWasWritten: boolean;
  navigable: PageDevice[];
  active: PageDevice;
}

/** Reads the device state from storage, given whether the PO-33 pages are on. */
export function readDeviceState(po33PagesOn: boolean): DeviceState {
  const text = readKey(KEYS.myDevices);
  const parsed = parseMyDevices(text);
  const owned = parsed ?? [];
  const navigable = navigableDevices(owned, po33PagesOn);
  return { owned, ownedWasWritten: text !== null, navigable, active: activeDevice(readKey(KEYS.activeDevice), navigable) };
}

/**
 * The device to make active after visiting `path`: the page's device when it differs from the
 * active one and is navigable, else null (no change).
 */
export function deviceAfterVisit(path: string, state: Pick<DeviceState, "navigable" | "active">): PageDevice | null {
  const device = deviceOfPath(path);
  if (device === null || device === state.active || !state.navigable.includes(device)) return null;
  return device;
}

/**
 * After the owned list changed: the device to switch to and open, when the active device is no
 * longer navigable; null when it still is.
 */
export function deviceAfterOwnedChange(previousActive: PageDevice, navigable: readonly PageDevice[]): PageDevice | null {
  return navigable.includes(previousActive) ? null : navigable[0];
}
