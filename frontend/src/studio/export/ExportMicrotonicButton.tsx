import { Button, Checkbox, Code, Group, List, Stack, Text } from "@mantine/core";
import { useState } from "react";
import { AppModal } from "../../shell/frame/AppModal";
import { useStudioApp } from "../useStudio";
import { exportForMicrotonic, presetNamesFor } from "./exportMicrotonic";

/** The header's "Export for Microtonic…" and the dialog it opens: the files the kit becomes, then "Export". */
export function ExportMicrotonicButton() {
  const { store } = useStudioApp();
  const [opened, setOpened] = useState(false);
  const [withB, setWithB] = useState(false);
  const close = () => setOpened(false);
  return (
    <>
      <Button variant="default" onClick={() => setOpened(true)} data-testid="export-microtonic">Export for Microtonic…</Button>
      <AppModal opened={opened} onClose={close} title="Export for Microtonic">
        <Stack gap="md">
          <Text size="sm">Microtonic has 8 drum channels, so the 16 sounds save as two presets: 1 to 8 and 9 to 16.</Text>
          <Checkbox label="Also Export Morph B" checked={withB} onChange={(event) => setWithB(event.currentTarget.checked)} data-testid="export-microtonic-b" />
          <List size="sm" spacing={2} data-testid="export-microtonic-files">
            {presetNamesFor(withB, new Date()).map((name) => (
              <List.Item key={name}><Code>{name}</Code></List.Item>
            ))}
          </List>
          <Group justify="flex-end" gap="xs">
            <Button variant="default" onClick={close}>Cancel</Button>
            <Button
              onClick={() => {
                close();
                void exportForMicrotonic(store.getState().doc, withB);
              }}
              data-testid="export-microtonic-confirm"
            >
              Export
            </Button>
          </Group>
        </Stack>
      </AppModal>
    </>
  );
}
