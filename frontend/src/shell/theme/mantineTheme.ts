import { colorsTuple, createTheme, type MantineColorsTuple, type MantineThemeOverride } from "@mantine/core";
import type { PaletteInfo } from "./palettes";
import type { ThemeInfo } from "./themes";

/**
 * The Mantine theme of a visual theme with a colour-blind palette on top: the palette replaces
 * only the status colours (success green, warning yellow/orange, info cyan/blue, primary).
 */
export function mantineTheme(theme: ThemeInfo, palette: PaletteInfo): MantineThemeOverride {
  const brand = [...theme.primary] as unknown as MantineColorsTuple;
  const status = palette.colours;
  return createTheme({
    primaryColor: "brand",
    primaryShade: { light: 6, dark: 5 },
    fontFamily: theme.fontFamily ?? "system-ui, -apple-system, 'Segoe UI', Cantarell, 'Noto Sans', sans-serif",
    defaultRadius: "md",
    colors: {
      brand: status ? colorsTuple(status.primary) : brand,
      ...(status ? { green: colorsTuple(status.success), yellow: colorsTuple(status.warning), orange: colorsTuple(status.warning), cyan: colorsTuple(status.info), blue: colorsTuple(status.info) } : {}),
    },
  });
}

/** CSS variables for the page background and surfaces of the theme. */
export function themeCssVariables(theme: ThemeInfo): string {
  return `:root[data-mantine-color-scheme="light"]{--mantine-color-body:${theme.background.light};--voltane-surface:${theme.surface.light};}
:root[data-mantine-color-scheme="dark"]{--mantine-color-body:${theme.background.dark};--voltane-surface:${theme.surface.dark};}`;
}
