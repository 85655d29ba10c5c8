import { readDeviceState, type DeviceState } from "../devices";
import { po33PagesOn, readFeatureFlags, type FeatureFlags } from "../flags";
import { KEYS } from "../prefs/keys";
import { parseFlag, parseFontScale, parseSidebarExpanded } from "../prefs/parse";
import { readKey } from "../prefs/storage";
import { readPalette, type PaletteInfo } from "../theme/palettes";
import { readTheme, type ThemeInfo } from "../theme/themes";

/** Everything the frame derives from the stored preferences. */
export interface ShellState {
  flags: FeatureFlags;
  po33PagesOn: boolean;
  devices: DeviceState;
  devicePickerDone: boolean;
  theme: ThemeInfo;
  palette: PaletteInfo;
  fontScale: number;
  sidebarExpanded: boolean;
  helpOpen: boolean;
  tourDone: boolean;
}

export function readShellState(): ShellState {
  const flags = readFeatureFlags();
  const pagesOn = po33PagesOn(flags);
  return {
    flags,
    po33PagesOn: pagesOn,
    devices: readDeviceState(pagesOn),
    devicePickerDone: parseFlag(readKey(KEYS.devicePickerDone)),
    theme: readTheme(),
    palette: readPalette(),
    fontScale: parseFontScale(readKey(KEYS.fontScale)),
    sidebarExpanded: parseSidebarExpanded(readKey(KEYS.sidebar)),
    helpOpen: parseFlag(readKey(KEYS.helpSidebarOpened)),
    tourDone: parseFlag(readKey(KEYS.tourDone)),
  };
}
