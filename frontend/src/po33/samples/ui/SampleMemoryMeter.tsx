import { Group, Progress, Stack, Text } from "@mantine/core";
import { memoryTexts, MEMORY_SECONDS, OVER_MEMORY, type SampleMemory } from "../memory/sampleMemory";

export function SampleMemoryMeter({ memory }: { memory: SampleMemory }) {
  const { used, saving } = memoryTexts(memory);
  const colour = memory.over ? "red" : "teal";
  return (
    <Stack gap={4} miw={260} data-testid="po33-memory">
      <Group justify="space-between" gap="xs">
        <Text size="sm" fw={600}>
          Sample Memory
        </Text>
        <Text size="sm" c={memory.over ? "red" : undefined} data-testid="po33-memory-used">
          {used}
        </Text>
      </Group>
      <Progress value={Math.min(100, (memory.usedSeconds / MEMORY_SECONDS) * 100)} color={colour} aria-label="Sample Memory" />
      {(memory.over || saving) && (
        <Text size="xs" c={memory.over ? "red" : "dimmed"} data-testid="po33-memory-note">
          {memory.over ? OVER_MEMORY : ""}
          {saving ?? ""}
        </Text>
      )}
    </Stack>
  );
}
