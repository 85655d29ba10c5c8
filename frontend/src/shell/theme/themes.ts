import { KEYS } from "../prefs/keys";
import { readKey } from "../prefs/storage";

export type ColourScheme = "auto" | "light" | "dark";

export interface ThemeInfo {
  id: string;
  name: string;
  description: string;
  scheme: ColourScheme;
  /** Ten shades of the primary colour, lightest first. */
  primary: readonly string[];
  /** Page background and surface colours for the light and dark schemes the theme uses. */
  background: { light: string; dark: string };
  surface: { light: string; dark: string };
  fontFamily?: string;
}

const shades = (...colours: string[]) => colours;

export const THEMES: readonly ThemeInfo[] = [
  {
    id: "default",
    name: "Default",
    description: "Clean and neutral. Follows your system's light or dark setting.",
    scheme: "auto",
    primary: shades("#fff4e6", "#ffe8cc", "#ffd8a8", "#ffc078", "#ffa94d", "#ff922b", "#fd7e14", "#f76707", "#e8590c", "#d9480f"),
    background: { light: "#f6f6f4", dark: "#18181b" },
    surface: { light: "#ffffff", dark: "#222226" },
  },
  {
    id: "phosphor",
    name: "Phosphor",
    description: "Green glow on black, like an old terminal.",
    scheme: "dark",
    primary: shades("#e6fff0", "#c3fad8", "#8ef0b4", "#56e58e", "#2fd874", "#17cc63", "#0db357", "#08964a", "#05793c", "#035c2e"),
    background: { light: "#f0fff5", dark: "#050a07" },
    surface: { light: "#ffffff", dark: "#0c1510" },
    fontFamily: "ui-monospace, 'DejaVu Sans Mono', monospace",
  },
  {
    id: "tape-hiss",
    name: "Tape Hiss",
    description: "Warm cassette beige with rust accents.",
    scheme: "light",
    primary: shades("#fbefe8", "#f3dacb", "#e8b99e", "#dc9770", "#d27a4a", "#cb6932", "#c46026", "#ad501b", "#9a4616", "#863a0f"),
    background: { light: "#efe6d8", dark: "#2a241d" },
    surface: { light: "#f8f2e8", dark: "#342c23" },
  },
  {
    id: "neon-rack",
    name: "Neon Rack",
    description: "Hot pink and cyan on a dark rack.",
    scheme: "dark",
    primary: shades("#ffe3f4", "#ffc2e6", "#ff94d2", "#ff63bd", "#ff3dac", "#ff24a1", "#f0148f", "#d3077c", "#b8006b", "#9b005a"),
    background: { light: "#fff0f9", dark: "#0d0b1a" },
    surface: { light: "#ffffff", dark: "#171429" },
  },
  {
    id: "studio-daylight",
    name: "Studio Daylight",
    description: "Bright and crisp for sunny rooms.",
    scheme: "light",
    primary: shades("#e7f5ff", "#d0ebff", "#a5d8ff", "#74c0fc", "#4dabf7", "#339af0", "#228be6", "#1c7ed6", "#1971c2", "#1864ab"),
    background: { light: "#fbfcfe", dark: "#1a1b1e" },
    surface: { light: "#ffffff", dark: "#25262b" },
  },
  {
    id: "mono",
    name: "Mono",
    description: "Greyscale only. Follows your system's light or dark setting.",
    scheme: "auto",
    primary: shades("#f8f9fa", "#f1f3f5", "#e9ecef", "#dee2e6", "#ced4da", "#adb5bd", "#868e96", "#495057", "#343a40", "#212529"),
    background: { light: "#fafafa", dark: "#141414" },
    surface: { light: "#ffffff", dark: "#1e1e1e" },
  },
  {
    id: "oxide",
    name: "Oxide",
    description: "Dark iron with oxidised red highlights.",
    scheme: "dark",
    primary: shades("#fff0ee", "#ffdcd6", "#ffb8ab", "#ff917d", "#fa6f56", "#f2593d", "#e04a2f", "#c43d25", "#a7321e", "#8b2817"),
    background: { light: "#f7f1ef", dark: "#15110f" },
    surface: { light: "#ffffff", dark: "#211a17" },
  },
  {
    id: "vapor",
    name: "Vapor",
    description: "Purple dusk and pastel highlights.",
    scheme: "dark",
    primary: shades("#f5efff", "#e6dbff", "#cab4ff", "#ad8bff", "#9668fb", "#8753f6", "#7c45f2", "#6a36d8", "#5d2fc1", "#4f26aa"),
    background: { light: "#f7f3ff", dark: "#16102a" },
    surface: { light: "#ffffff", dark: "#211939" },
  },
  {
    id: "parchment",
    name: "Parchment",
    description: "Ink on paper, easy on the eyes.",
    scheme: "light",
    primary: shades("#f5f1e6", "#e9e0c8", "#d8c89d", "#c7b071", "#b99c4e", "#b09139", "#a8882d", "#927522", "#81671b", "#6f5811"),
    background: { light: "#f4ecd8", dark: "#26221a" },
    surface: { light: "#fbf6ea", dark: "#302b21" },
    fontFamily: "Georgia, 'DejaVu Serif', serif",
  },
];

/** The theme named `id`, or Default for an unknown or missing id. */
export function themeById(id: string | null): ThemeInfo {
  return THEMES.find((theme) => theme.id === id) ?? THEMES[0];
}

export function readTheme(): ThemeInfo {
  return themeById(readKey(KEYS.theme));
}

/**
 * Whether mod+J may toggle light and dark: only under a theme that follows the system, since a
 * fixed-scheme theme has one look only.
 */
export function canToggleScheme(theme: ThemeInfo): boolean {
  return theme.scheme === "auto";
}
