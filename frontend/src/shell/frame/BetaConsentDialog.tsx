import { Button, Checkbox, Group, Stack, Text } from "@mantine/core";
import { useState } from "react";
import { AppModal } from "./AppModal";

interface Props {
  title: string;
  onAccept: () => void;
  onDecline: () => void;
}

/** Consent for Beta Tester Mode (when turning it on, and the re-ask when none is stored). */
export function BetaConsentDialog({ title, onAccept, onDecline }: Props) {
  const [understood, setUnderstood] = useState(false);
  return (
    <AppModal opened onClose={onDecline} title={title} data-testid="beta-consent">
      <Stack>
        <Text>
          Beta Tester Mode shows features I'm still testing, such as PO-33 support. They can have bugs, and they can change or go away in a
          later version.
        </Text>
        <Text>Back up your Pocket Operator before you send it anything from a beta feature.</Text>
        <Text size="sm" c="dimmed">To turn it off, tap Version in Settings, About three times.</Text>
        <Checkbox checked={understood} onChange={(e) => setUnderstood(e.currentTarget.checked)} label="I understand these features are experimental." data-testid="beta-consent-check" />
        {!understood && <Text size="xs" c="dimmed">Tick the box above to turn it on.</Text>}
        <Group justify="flex-end">
          <Button variant="default" onClick={onDecline}>Not Now</Button>
          <Button disabled={!understood} onClick={onAccept} data-testid="beta-consent-accept">Turn It On</Button>
        </Group>
      </Stack>
    </AppModal>
  );
}
