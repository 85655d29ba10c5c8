import { Anchor, Divider, Group, NavLink, Paper, Stack, Text, Title } from "@mantine/core";
import { Link, useLocation } from "react-router";
import type { ShellState } from "../../state/shellState";
import { AboutSection } from "./AboutSection";
import { DevicesSection } from "./DevicesSection";
import { HelpSection } from "./HelpSection";
import { PreferencesSection } from "./PreferencesSection";
import { SECTIONS, sectionFromQuery, type SectionId } from "./sections";

interface Props {
  state: ShellState;
  version: string;
}

function SectionLink({ id }: { id: SectionId }) {
  const section = SECTIONS.find((s) => s.id === id)!;
  return <NavLink component={Link} to={`/settings?page=${id}`} label={section.title} description={section.subtitle} data-testid={`settings-section-${id}`} />;
}

export default function SettingsPage({ state, version }: Props) {
  const section = sectionFromQuery(useLocation().search);
  return (
    <Stack maw={860} mx="auto" p="lg" data-testid="page-settings">
      <Title order={2}>Settings</Title>
      {section === null || section === "preferences" ? (
        <>
          <PreferencesSection state={state} version={version} />
          <Divider />
          <Paper withBorder>
            <SectionLink id="devices" />
          </Paper>
          <Text fw={600} mt="md">Help and About</Text>
          <Paper withBorder>
            <SectionLink id="help" />
            <SectionLink id="about" />
          </Paper>
        </>
      ) : (
        <>
          <Anchor component={Link} to="/settings" size="sm" data-testid="settings-back">Back to Settings</Anchor>
          {section === "devices" && <DevicesSection state={state} />}
          {section === "help" && <HelpSection />}
          {section === "about" && <AboutSection state={state} version={version} />}
        </>
      )}
      <Group justify="center" mt="xl">
        <Text size="xs" c="dimmed">Version {version}</Text>
      </Group>
    </Stack>
  );
}
