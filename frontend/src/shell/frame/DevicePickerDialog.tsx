import { Button, Group, Stack, Text } from "@mantine/core";
import { useState } from "react";
import type { DeviceId } from "../devices";
import { AppModal } from "./AppModal";
import { DeviceChecklist } from "./DeviceChecklist";

interface Props {
  po33PagesOn: boolean;
  onContinue: (owned: DeviceId[]) => void;
  onSkip: () => void;
}

export function DevicePickerDialog({ po33PagesOn, onContinue, onSkip }: Props) {
  const [owned, setOwned] = useState<DeviceId[]>([]);
  return (
    <AppModal opened onClose={onSkip} title="Which Pocket Operator Do You Have?" size="lg" data-testid="device-picker">
      <Stack>
        <Text>Pick each one you own and I'll open the app on the right tools.</Text>
        <DeviceChecklist value={owned} onChange={setOwned} po33PagesOn={po33PagesOn} testIdPrefix="device-choice" />
        <Group justify="space-between">
          <Text size="sm" c="dimmed">Change this any time in Settings, Devices.</Text>
          <Group>
            <Button variant="subtle" onClick={onSkip} data-testid="device-picker-skip">Skip for Now</Button>
            <Button disabled={owned.length === 0} onClick={() => onContinue(owned)} data-testid="device-picker-continue">Continue</Button>
          </Group>
        </Group>
      </Stack>
    </AppModal>
  );
}
