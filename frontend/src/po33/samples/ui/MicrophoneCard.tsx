import { Card, Stack, Text } from "@mantine/core";
import { InputDevicePicker, InputLevelMeter, type InputStore } from "../../../capture";

interface Props {
  inputs: InputStore;
  /** The slot being recorded into, if any. */
  recording: number | null;
  level: number;
}

/** The input Record from Microphone uses, and its level while a slot records. */
export function MicrophoneCard({ inputs, recording, level }: Props) {
  return (
    <Card withBorder padding="md" radius="md" data-testid="po33-microphone">
      <Stack gap="sm">
        <Text size="sm" fw={600}>
          Microphone
        </Text>
        <InputDevicePicker store={inputs} disabled={recording !== null} />
        {recording !== null && <InputLevelMeter levels={[level, level]} />}
      </Stack>
    </Card>
  );
}
