import { Group, Loader, Progress, Stack, Text } from "@mantine/core";

/** A decode under way: its stage in words and a bar of how far it has come (a spinner until the first report). */
export function DecodeProgress({ label, fraction }: { label: string; fraction: number | null }) {
  return (
    <Stack gap={6} data-testid="po33-processing" data-fraction={fraction ?? ""}>
      <Group gap="xs">
        <Loader size="xs" />
        <Text size="sm" data-testid="po33-processing-label">
          {label}
        </Text>
      </Group>
      <Progress value={(fraction ?? 0) * 100} animated={fraction === null} size="md" aria-label={label} data-testid="po33-progress-bar" />
    </Stack>
  );
}
