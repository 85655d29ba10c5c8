import { navigableDevices, START_PAGES, type DeviceId, type PageDevice } from "../devices";
import { KEYS, raiseWindowEvent, WINDOW_EVENTS } from "../prefs/keys";
import { writeJson, writeKey } from "../prefs/storage";

/** Makes `device` the active one. */
export function setActiveDevice(device: PageDevice): void {
  writeKey(KEYS.activeDevice, device);
  raiseWindowEvent(WINDOW_EVENTS.devicesChanged);
}

/**
 * Stores the owned list (from the picker or Settings). Returns the start page to open when the
 * active device changed — the first navigable device — or null when it stayed.
 */
export function setOwnedDevices(owned: DeviceId[], previousActive: PageDevice | null, po33PagesOn: boolean): string | null {
  writeJson(KEYS.myDevices, owned);
  const navigable = navigableDevices(owned, po33PagesOn);
  const next = previousActive !== null && navigable.includes(previousActive) ? null : navigable[0];
  if (next) writeKey(KEYS.activeDevice, next);
  raiseWindowEvent(WINDOW_EVENTS.devicesChanged);
  return next ? START_PAGES[next] : null;
}

export function markDevicePickerDone(): void {
  writeKey(KEYS.devicePickerDone, "true");
  raiseWindowEvent(WINDOW_EVENTS.devicesChanged);
}
