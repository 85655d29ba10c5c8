import { SimpleGrid, Stack, Text, UnstyledButton } from "@mantine/core";
import { slotKind, type Kit } from "../kit/slot";
import { secondsText } from "../memory/sampleMemory";
import { slotSummary } from "../page/slotCosts";
import classes from "./samples.module.css";

interface Props {
  kit: Kit;
  selected: number;
  onSelect(slot: number): void;
}

const GROUPS = [
  { kind: "melodic", title: "Melodic slots 1–8", note: "Play a sound across a scale." },
  { kind: "drum", title: "Drum slots 9–16", note: "Play one slice per key." },
] as const;

export function SlotGrid({ kit, selected, onSelect }: Props) {
  return (
    <Stack gap="md">
      {GROUPS.map((group) => (
        <Stack key={group.kind} gap={6}>
          <div>
            <Text size="sm" fw={600}>
              {group.title}
            </Text>
            <Text size="xs" c="dimmed">
              {group.note}
            </Text>
          </div>
          <SimpleGrid cols={4} spacing={8}>
            {kit
              .filter((slot) => slotKind(slot.slot) === group.kind)
              .map((slot) => {
                const summary = slotSummary(slot);
                return (
                  <UnstyledButton
                    key={slot.slot}
                    className={classes.slot}
                    data-selected={slot.slot === selected || undefined}
                    data-filled={slot.source !== null || undefined}
                    onClick={() => onSelect(slot.slot)}
                    data-testid={`po33-slot-${slot.slot}`}
                    aria-pressed={slot.slot === selected}
                    title={slot.source?.name || undefined}
                  >
                    <Text size="xs" c="dimmed">
                      {slot.slot}
                    </Text>
                    <Text size="sm" fw={500} truncate="end" c={slot.source ? undefined : "dimmed"}>
                      {slot.source ? slot.source.name || `Slot ${slot.slot}` : "Empty"}
                    </Text>
                    <Text size="xs" c="dimmed">
                      {summary ? secondsText(summary.seconds) : "\u00a0"}
                    </Text>
                  </UnstyledButton>
                );
              })}
          </SimpleGrid>
        </Stack>
      ))}
    </Stack>
  );
}
