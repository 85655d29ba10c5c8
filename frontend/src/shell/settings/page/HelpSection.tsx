import { Button, Stack, Title } from "@mantine/core";
import { COMMUNITY_URL, DOCS_URL, SUPPORT_EMAIL } from "../../config";
import { openLink } from "../../frame/openLink";
import { raiseWindowEvent, WINDOW_EVENTS } from "../../prefs/keys";
import { runShortcut } from "../../shortcuts/handlers";
import { SettingRow } from "./SettingRow";

export function HelpSection() {
  return (
    <Stack gap="lg">
      <Title order={3}>Help & Support</Title>
      <SettingRow title="Documentation" description="Step-by-step guides for sending, receiving and backing up, in your browser.">
        <Button variant="default" onClick={() => openLink(DOCS_URL)}>Open Guides</Button>
      </SettingRow>
      <SettingRow title="Replay the Tour" description="Walk through the main pages again.">
        <Button variant="default" onClick={() => raiseWindowEvent(WINDOW_EVENTS.showTour)} data-testid="replay-tour">Replay the Tour</Button>
      </SettingRow>
      <SettingRow title="Keyboard Shortcuts" description="Every shortcut in one searchable list. Press ? at any time.">
        <Button variant="default" onClick={() => runShortcut("openShortcuts")} data-testid="open-shortcuts">Show Shortcuts</Button>
      </SettingRow>
      <SettingRow title="Community" description="Ask questions and share kits with other Pocket Operator owners on Discord.">
        <Button variant="default" onClick={() => openLink(COMMUNITY_URL)}>Join the Community</Button>
      </SettingRow>
      <SettingRow title="Email" description="Something not working? Write to me and I'll help.">
        <Button variant="default" onClick={() => openLink(`mailto:${SUPPORT_EMAIL}`)}>Email Support</Button>
      </SettingRow>
    </Stack>
  );
}
