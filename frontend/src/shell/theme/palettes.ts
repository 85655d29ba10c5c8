import { KEYS } from "../prefs/keys";
import { readKey } from "../prefs/storage";

export const PALETTE_IDS = ["default", "protanopia", "deuteranopia", "tritanopia"] as const;
export type PaletteId = (typeof PALETTE_IDS)[number];

export interface StatusColours {
  success: string;
  warning: string;
  info: string;
  primary: string;
}

export interface PaletteInfo {
  id: PaletteId;
  name: string;
  description: string;
  /** The status colours this palette puts in place; null keeps the theme's own. */
  colours: StatusColours | null;
}

// Colours picked so each status stays apart for the named deficiency (blue/orange for
// red-green, red/teal for blue-yellow).
export const PALETTES: readonly PaletteInfo[] = [
  { id: "default", name: "Default", description: "No colour adjustments", colours: null },
  {
    id: "protanopia",
    name: "Protanopia (Red-Blind)",
    description: "Blue and orange in place of red and green",
    colours: { success: "#0072b2", warning: "#e69f00", info: "#56b4e9", primary: "#0072b2" },
  },
  {
    id: "deuteranopia",
    name: "Deuteranopia (Green-Blind)",
    description: "Blue and amber in place of red and green",
    colours: { success: "#1f78b4", warning: "#f0a202", info: "#6baed6", primary: "#1f78b4" },
  },
  {
    id: "tritanopia",
    name: "Tritanopia (Blue-Blind)",
    description: "Red and teal in place of blue and yellow",
    colours: { success: "#009e73", warning: "#d55e00", info: "#cc79a7", primary: "#d55e00" },
  },
];

export function paletteById(id: string | null): PaletteInfo {
  return PALETTES.find((palette) => palette.id === id) ?? PALETTES[0];
}

export function readPalette(): PaletteInfo {
  return paletteById(readKey(KEYS.palette));
}
