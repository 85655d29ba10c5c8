import { Group, Stack, Text } from "@mantine/core";
import type { ReactNode } from "react";

interface Props {
  title: string;
  description?: string;
  children?: ReactNode;
  testId?: string;
}

/** A titled setting with its explanation and its control. */
export function SettingRow({ title, description, children, testId }: Props) {
  return (
    <Group justify="space-between" align="flex-start" wrap="nowrap" data-testid={testId}>
      <Stack gap={2} style={{ flex: 1 }}>
        <Text fw={600}>{title}</Text>
        {description && <Text size="sm" c="dimmed">{description}</Text>}
      </Stack>
      {children}
    </Group>
  );
}
