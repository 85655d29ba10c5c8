import { Badge, Checkbox, Group, Stack, Text } from "@mantine/core";
import { DEVICE_DESCRIPTIONS, DEVICE_IDS, DEVICE_NAMES, normaliseDevices, type DeviceId } from "../devices";

interface Props {
  value: DeviceId[];
  onChange: (next: DeviceId[]) => void;
  po33PagesOn: boolean;
  testIdPrefix: string;
}

const NOTES: Partial<Record<DeviceId, string>> = {
  po35: "For the PO-35 I can design and send its drum sound (sound 16) with the PO-32 tools.",
  other: "I can't send to other Pocket Operators yet, but the PO-32 tools are there to explore.",
};

/** One checkbox tile per device id; the PO-33 only while its pages are on. */
export function DeviceChecklist({ value, onChange, po33PagesOn, testIdPrefix }: Props) {
  const ids = DEVICE_IDS.filter((id) => id !== "po33" || po33PagesOn);
  const toggle = (id: DeviceId, on: boolean) => onChange(normaliseDevices(on ? [...value, id] : value.filter((v) => v !== id)));
  return (
    <Stack gap="xs">
      {ids.map((id) => (
        <Checkbox.Card key={id} checked={value.includes(id)} onClick={() => toggle(id, !value.includes(id))} p="sm" radius="md" data-testid={`${testIdPrefix}-${id}`}>
          <Group wrap="nowrap" align="flex-start">
            <Checkbox.Indicator />
            <div>
              <Group gap="xs">
                <Text fw={600}>{DEVICE_NAMES[id]}</Text>
                {id === "po33" && <Badge size="xs" variant="light">Beta</Badge>}
              </Group>
              <Text size="sm" c="dimmed">{DEVICE_DESCRIPTIONS[id]}</Text>
              {value.includes(id) && NOTES[id] && <Text size="xs" mt={4}>{NOTES[id]}</Text>}
            </div>
          </Group>
        </Checkbox.Card>
      ))}
    </Stack>
  );
}
