import { Group, Loader, Text } from "@mantine/core";

/** A line that says what is under way, with a spinner. */
export function Working({ text }: { text: string }) {
  return (
    <Group gap="sm">
      <Loader size="sm" />
      <Text size="sm">{text}</Text>
    </Group>
  );
}
