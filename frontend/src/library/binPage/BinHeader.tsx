import { Button, Group, Stack, Text, Title } from "@mantine/core";
import type { BinView } from "./binPageModel";
import { summaryText } from "./binTexts";

interface Props {
  view: BinView;
  canEmpty: boolean;
  onEmpty: () => void;
}

/** The page's title, its rule of 30 days, how much the bin holds, and Empty Bin. */
export function BinHeader({ view, canEmpty, onEmpty }: Props) {
  const rows = view.status === "ready" ? view.rows : [];
  return (
    <Group justify="space-between" align="flex-end" wrap="nowrap">
      <Stack gap={4}>
        <Title order={2}>Recycle Bin</Title>
        <Text size="sm" c="dimmed" data-testid="bin-retention">
          Items are removed for good 30 days after deletion, unless pinned.
        </Text>
        {rows.length > 0 && view.status === "ready" && (
          <Text size="sm" fw={500} data-testid="bin-summary">
            {summaryText(rows.length, view.bytes)}
          </Text>
        )}
      </Stack>
      {rows.length > 0 && (
        <Button variant="outline" color="red" disabled={!canEmpty} onClick={onEmpty} data-testid="bin-empty-button">
          Empty Bin
        </Button>
      )}
    </Group>
  );
}
