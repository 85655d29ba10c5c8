import { Stack, Text, Title } from "@mantine/core";
import { useNavigate } from "react-router";
import { DeviceChecklist } from "../../frame/DeviceChecklist";
import { markDevicePickerDone, setOwnedDevices } from "../../state/deviceActions";
import type { ShellState } from "../../state/shellState";

export function DevicesSection({ state }: { state: ShellState }) {
  const navigate = useNavigate();
  return (
    <Stack>
      <Title order={3}>My Pocket Operators</Title>
      <Text c="dimmed">The app shows the tools for the ones you pick.</Text>
      {state.po33PagesOn && <Text c="dimmed" size="sm">Pick the PO-32 and the PO-33 to switch between them from the header.</Text>}
      <DeviceChecklist
        value={state.devices.owned}
        po33PagesOn={state.po33PagesOn}
        testIdPrefix="settings-device"
        onChange={(owned) => {
          const start = setOwnedDevices(owned, state.devices.active, state.po33PagesOn);
          markDevicePickerDone();
          if (start) navigate(start);
        }}
      />
    </Stack>
  );
}
