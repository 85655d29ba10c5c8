import { Group, Slider, Text } from "@mantine/core";
import { useCallback, useSyncExternalStore } from "react";
import { MAX_STEP, MIN_STEP, masterVolume, type MasterVolume } from "./masterVolume";
import { volumeText } from "./volumeText";

/** A compact slider for the shared Studio volume, with its level in decibels beside it. */
export function VolumeControl({ volume = masterVolume }: { volume?: MasterVolume }) {
  const subscribe = useCallback((onChange: () => void) => volume.subscribe(onChange), [volume]);
  const step = useSyncExternalStore(subscribe, () => volume.getStep());
  return (
    <Group gap="xs" wrap="nowrap" data-testid="master-volume">
      <Slider
        w={96}
        size="sm"
        min={MIN_STEP}
        max={MAX_STEP}
        step={1}
        value={step}
        onChange={(next) => volume.setStep(next)}
        label={volumeText}
        thumbLabel="Volume"
        thumbValueText={volumeText}
      />
      <Text size="xs" c="dimmed" miw={56} ta="right">
        {volumeText(step)}
      </Text>
    </Group>
  );
}
