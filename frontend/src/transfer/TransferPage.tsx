import { Stack, Text, Title } from "@mantine/core";
import { ReceiveSection } from "./receive/ReceiveSection";
import { SendSection } from "./send/SendSection";

/** Where the PO-32 meets the app: sending to it, receiving its backup, and Microtonic exchange. */
export default function TransferPage() {
  return (
    <Stack data-testid="page-transfer" gap="lg" p="md">
      <div>
        <Title order={2}>Transfer &amp; Import</Title>
        <Text c="dimmed">Send sounds to the PO-32 over audio, get its backup back the same way, and exchange Microtonic patches.</Text>
      </div>
      <SendSection />
      <ReceiveSection />
    </Stack>
  );
}
