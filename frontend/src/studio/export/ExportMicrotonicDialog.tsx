import { Button, Checkbox, Code, Group, List, Stack, Text } from "@mantine/core";
import { useState } from "react";
import { AppModal } from "../../shell/frame/AppModal";
import { presetNamesFor } from "./exportMicrotonic";

interface Props {
  opened: boolean;
  onClose: () => void;
  /** The name the preset files are made from. */
  kitName: string;
  onExport: (withB: boolean) => void;
}

/** "Export for Microtonic": the files a kit becomes, the Morph B choice, then "Export". */
export function ExportMicrotonicDialog({ opened, onClose, kitName, onExport }: Props) {
  const [withB, setWithB] = useState(false);
  return (
    <AppModal opened={opened} onClose={onClose} title="Export for Microtonic">
      <Stack gap="md">
        <Text size="sm">Microtonic has 8 drum channels, so the 16 sounds save as two presets: 1 to 8 and 9 to 16.</Text>
        <Checkbox label="Also Export Morph B" checked={withB} onChange={(event) => setWithB(event.currentTarget.checked)} data-testid="export-microtonic-b" />
        <List size="sm" spacing={2} data-testid="export-microtonic-files">
          {presetNamesFor(withB, kitName).map((name) => (
            <List.Item key={name}>
              <Code>{name}</Code>
            </List.Item>
          ))}
        </List>
        <Group justify="flex-end" gap="xs">
          <Button variant="default" onClick={onClose}>Cancel</Button>
          <Button
            onClick={() => {
              onClose();
              onExport(withB);
            }}
            data-testid="export-microtonic-confirm"
          >
            Export
          </Button>
        </Group>
      </Stack>
    </AppModal>
  );
}
