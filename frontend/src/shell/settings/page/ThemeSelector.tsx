import { Badge, Group, Paper, SimpleGrid, Text, UnstyledButton } from "@mantine/core";
import { THEMES, type ThemeInfo } from "../../theme/themes";

interface Props {
  value: string;
  onChange: (id: string) => void;
}

function Swatches({ theme }: { theme: ThemeInfo }) {
  const dark = theme.scheme === "dark";
  return (
    <Group gap={4}>
      {[dark ? theme.background.dark : theme.background.light, dark ? theme.surface.dark : theme.surface.light, theme.primary[5], theme.primary[8]].map((c, i) => (
        <span key={i} style={{ width: 18, height: 18, borderRadius: 4, background: c, border: "1px solid rgba(128,128,128,.4)" }} />
      ))}
    </Group>
  );
}

/** A tile per theme; the chosen one is outlined. */
export function ThemeSelector({ value, onChange }: Props) {
  return (
    <SimpleGrid cols={3} spacing="sm" data-testid="theme-selector" role="radiogroup" aria-label="Theme">
      {THEMES.map((theme) => (
        <UnstyledButton
          key={theme.id}
          onClick={() => onChange(theme.id)}
          role="radio"
          aria-checked={theme.id === value}
          data-testid={`theme-option-${theme.id}`}
          // A tile fills its grid cell, so the tiles of a row line up whatever the length of their text.
          style={{ display: "block", height: "100%" }}
        >
          <Paper withBorder p="sm" h="100%" style={theme.id === value ? { outline: "2px solid var(--mantine-primary-color-filled)" } : undefined}>
            <Group justify="space-between" mb={6}>
              <Text fw={600} size="sm">{theme.name}</Text>
              <Badge size="xs" variant="light">{theme.scheme === "auto" ? "Auto" : theme.scheme === "dark" ? "Dark" : "Light"}</Badge>
            </Group>
            <Swatches theme={theme} />
            <Text size="xs" c="dimmed" mt={6}>{theme.description}</Text>
          </Paper>
        </UnstyledButton>
      ))}
    </SimpleGrid>
  );
}
