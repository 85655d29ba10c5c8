import { Anchor, Button, Checkbox, Group, Stack, Text } from "@mantine/core";
import { useState } from "react";
import { PRIVACY_URL, TERMS_URL } from "../config";
import { openLink } from "./openLink";
import { AppModal } from "./AppModal";

interface Props {
  onAccept: () => void;
}

/** The first-run acknowledgement; both boxes are required and it can't be dismissed. */
export function FirstRunAckDialog({ onAccept }: Props) {
  const [unofficial, setUnofficial] = useState(false);
  const [terms, setTerms] = useState(false);
  return (
    <AppModal opened onClose={() => undefined} withCloseButton={false} closeOnClickOutside={false} title="Before You Start" size="lg" data-testid="first-run-ack">
      <Stack>
        <Text>Voltane is unofficial software. It isn't affiliated with or endorsed by Teenage Engineering AB.</Text>
        <Text>
          Sending to your Pocket Operator can replace the sounds and patterns on it, so back it up first. Voltane can take the backup from a
          PO-32 for you. I can't be held responsible for lost sounds or patterns.
        </Text>
        <Checkbox checked={unofficial} onChange={(e) => setUnofficial(e.currentTarget.checked)} data-testid="first-run-unofficial"
          label="I understand this is unofficial software, and I'll back up my Pocket Operator first." />
        <Checkbox checked={terms} onChange={(e) => setTerms(e.currentTarget.checked)} data-testid="first-run-terms"
          label="I have read and agree to the Terms of Service and Privacy Policy" />
        <Group gap="md">
          <Anchor size="sm" onClick={() => openLink(TERMS_URL)}>Terms of Service</Anchor>
          <Anchor size="sm" onClick={() => openLink(PRIVACY_URL)}>Privacy Policy</Anchor>
        </Group>
        <Group justify="flex-end">
          <Button disabled={!unofficial || !terms} onClick={onAccept} data-testid="first-run-accept">Continue</Button>
        </Group>
      </Stack>
    </AppModal>
  );
}
