import { Button, Group, Stack, Text } from "@mantine/core";
import { AppModal } from "./AppModal";

interface Props {
  onChoose: (enabled: boolean) => void;
}

export function AnalyticsDialog({ onChoose }: Props) {
  return (
    <AppModal opened onClose={() => onChoose(false)} title="Help Improve Voltane?" data-testid="analytics-dialog">
      <Stack>
        <Text>
          May I count how the app is used and hear about crashes, under a random identifier? I'll keep your answer. This version sends nothing
          either way: no usage or crash reports leave your computer.
        </Text>
        <Text size="sm" c="dimmed">You can change this any time in Settings, Privacy.</Text>
        <Group justify="flex-end">
          <Button variant="default" onClick={() => onChoose(false)} data-testid="analytics-no">No Thanks</Button>
          <Button onClick={() => onChoose(true)} data-testid="analytics-yes">Allow</Button>
        </Group>
      </Stack>
    </AppModal>
  );
}
