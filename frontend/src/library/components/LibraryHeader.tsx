import { Button, Group, Stack, Text, Title } from "@mantine/core";
import { memo } from "react";
import { AddRecordingButton } from "./AddRecordingButton";

interface Props {
  /** Items in the Library, or null while it is being opened. */
  total: number | null;
  onSaveCurrent: () => void;
  onAddFile: (file: File) => Promise<unknown>;
}

const count = new Intl.NumberFormat("en-GB");

/** The page's title, how much the Library holds, and the two ways to add to it. */
export const LibraryHeader = memo(function LibraryHeader({ total, onSaveCurrent, onAddFile }: Props) {
  return (
    <Group justify="space-between" align="flex-end" wrap="wrap" gap="sm">
      <Stack gap={2}>
        <Title order={2}>Library</Title>
        <Text size="sm" c="dimmed" data-testid="library-count">
          {total === null
            ? "Opening your Library…"
            : total === 0
              ? "Your kits, sounds, patterns and backups."
              : `Your kits, sounds, patterns and backups: ${count.format(total)} ${total === 1 ? "item" : "items"}.`}
        </Text>
      </Stack>
      <Group gap="xs">
        <Button onClick={onSaveCurrent} data-testid="library-save-current">Save Current</Button>
        <AddRecordingButton onFile={onAddFile} />
      </Group>
    </Group>
  );
});
