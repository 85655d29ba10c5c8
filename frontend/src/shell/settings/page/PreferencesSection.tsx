import { Button, Divider, SegmentedControl, Select, Stack, Switch, Text, Title } from "@mantine/core";
import { useEffect, useState } from "react";
import { hasShell } from "../../../ipc";
import { notify } from "../../actions/notify";
import { NEWS_URL } from "../../config";
import { openLink } from "../../frame/openLink";
import { KEYS, raiseWindowEvent, WINDOW_EVENTS } from "../../prefs/keys";
import { FONT_SCALES, parseOnUnlessFalse } from "../../prefs/parse";
import { readKey, writeKey } from "../../prefs/storage";
import type { ShellState } from "../../state/shellState";
import { PALETTES } from "../../theme/palettes";
import { runManualCheck } from "../../update/updateController";
import { RestoreDemoKitSetting } from "../../../studio/RestoreDemoKitSetting";
import { loadAnalyticsChoice, saveAnalyticsChoice, type AnalyticsState } from "../analyticsChoice";
import { SettingRow } from "./SettingRow";
import { ThemeSelector } from "./ThemeSelector";

const FONT_LABELS = ["Default", "Large", "Larger"];

function setAccessibility(key: string, value: string): void {
  writeKey(key, value);
  raiseWindowEvent(WINDOW_EVENTS.accessibilityChanged);
}

function PrivacySettings() {
  const [choice, setChoice] = useState<AnalyticsState | null>(null);
  useEffect(() => void loadAnalyticsChoice().then(setChoice), []);
  const enabled = choice?.status === "decided" && choice.consent.enabled;
  const change = (on: boolean) => {
    saveAnalyticsChoice(on)
      .then((consent) => setChoice({ status: "decided", consent }))
      .catch(() => {
        setChoice({ status: "decided", consent: { enabled: on, decidedAt: new Date().toISOString() } });
        notify("Couldn't save this setting", "Your choice applies until you close the app. You can set it again in Settings.", "yellow");
      });
  };
  return (
    <Stack gap="sm">
      <SettingRow title="Usage statistics and crash reports" description="Whether I may count how the app is used and hear about crashes, under a random identifier.">
        <Switch checked={enabled} onChange={(e) => change(e.currentTarget.checked)} data-testid="analytics-switch" />
      </SettingRow>
      {choice?.status === "unreadable" && <Text size="sm" c="yellow">Your saved choice couldn't be read. Changing a setting here saves it again.</Text>}
      <Text size="sm" c="dimmed">
        This version sends nothing: whatever you choose here, no usage statistics or crash reports leave your computer. I only keep your
        answer for when that changes.
      </Text>
    </Stack>
  );
}

function UpdateSettings({ version }: { version: string }) {
  const [auto, setAuto] = useState(() => parseOnUnlessFalse(readKey(KEYS.autoUpdateCheck)));
  const [checking, setChecking] = useState(false);
  return (
    <Stack gap="sm">
      <SettingRow title="Check for updates automatically" description="Checks at launch and offers new versions when they are available.">
        <Switch checked={auto} onChange={(e) => {
          setAuto(e.currentTarget.checked);
          writeKey(KEYS.autoUpdateCheck, String(e.currentTarget.checked));
        }} data-testid="auto-update-switch" />
      </SettingRow>
      <SettingRow title="Check now" description="Ask the update server whether a newer version is available.">
        <Button variant="default" loading={checking} onClick={() => {
          setChecking(true);
          void runManualCheck(version).finally(() => setChecking(false));
        }} data-testid="update-check-now">Check for updates</Button>
      </SettingRow>
    </Stack>
  );
}

interface Props {
  state: ShellState;
  version: string;
}

export function PreferencesSection({ state, version }: Props) {
  return (
    <Stack gap="lg">
      <Title order={3}>Appearance</Title>
      <Stack gap="xs">
        <Text fw={600}>Theme</Text>
        <Text size="sm" c="dimmed">Choose a visual theme for Voltane. Each theme has its own colour palette and is designed for extended studio sessions.</Text>
        <ThemeSelector value={state.theme.id} onChange={(id) => setAccessibility(KEYS.theme, id)} />
      </Stack>
      <SettingRow title="Colour-Blind Palette" description="Adjusts status colours across all themes for different types of colour vision deficiency. Changes apply immediately.">
        <Select
          w={260}
          allowDeselect={false}
          data={PALETTES.map((p) => ({ value: p.id, label: p.name }))}
          value={state.palette.id}
          onChange={(id) => id && setAccessibility(KEYS.palette, id)}
          data-testid="palette-select"
        />
      </SettingRow>
      <SettingRow title="Font Size" description="Increases text size throughout the app. Changes apply immediately to all text.">
        <SegmentedControl
          data={FONT_SCALES.map((scale, i) => ({ value: String(scale), label: FONT_LABELS[i] }))}
          value={String(state.fontScale)}
          onChange={(v) => setAccessibility(KEYS.fontScale, v)}
          data-testid="font-scale"
        />
      </SettingRow>
      <Divider />
      <Title order={3}>Studio</Title>
      <RestoreDemoKitSetting />
      <Divider />
      <Title order={3}>Privacy</Title>
      <PrivacySettings />
      {hasShell() && (
        <>
          <Divider />
          <Title order={3}>Updates</Title>
          <UpdateSettings version={version} />
        </>
      )}
      <Divider />
      <Title order={3}>Get Update Emails</Title>
      <SettingRow title="News by e-mail" description="If you like, I'll write when there's a new version or a new feature. Sign up on the website; it's optional.">
        <Button variant="default" onClick={() => openLink(NEWS_URL)}>Sign Up</Button>
      </SettingRow>
    </Stack>
  );
}
