import { Button, Group, SegmentedControl, Stack, Text, TextInput } from "@mantine/core";
import { memo, useState } from "react";
import { AppModal } from "../../shell/frame/AppModal";
import type { SaveKind } from "../../studio/saveToLibrary";
import { choiceOf, defaultSaveName, SAVE_CHOICES } from "../page/saveCurrent";

interface Props {
  opened: boolean;
  onClose: () => void;
  onSave: (kind: SaveKind, name: string) => void;
}

/** "Save Current": what to keep of the Studio as it is now, and under which name. */
export const SaveCurrentDialog = memo(function SaveCurrentDialog({ opened, onClose, onSave }: Props) {
  return (
    <AppModal opened={opened} onClose={onClose} title="Save Current" size="lg">
      {opened && <SaveForm onCancel={onClose} onSave={onSave} />}
    </AppModal>
  );
});

function SaveForm({ onCancel, onSave }: { onCancel: () => void; onSave: Props["onSave"] }) {
  const [kind, setKind] = useState<SaveKind>("kit");
  const [name, setName] = useState("");
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        onSave(kind, name);
      }}
    >
      <Stack gap="md">
        <Text size="sm" c="dimmed">
          Save the kit when you only want the 16 sounds, the pattern when you only want the beat and a backup for the whole PO-32: all sounds,
          patterns and timing. Save Sound keeps the sound selected in the Studio, both ends and its morph.
        </Text>
        <SegmentedControl
          fullWidth
          value={kind}
          onChange={(value) => setKind(value as SaveKind)}
          data={SAVE_CHOICES.map((choice) => ({ value: choice.kind, label: choice.prefix }))}
          aria-label="What to save"
          data-testid="save-current-kind"
        />
        <TextInput
          label="Name"
          placeholder={defaultSaveName(kind, new Date())}
          description="Left empty, the item is named after today's date."
          inputWrapperOrder={["label", "input", "description"]}
          data-autofocus
          value={name}
          onChange={(event) => setName(event.currentTarget.value)}
          data-testid="save-current-name"
        />
        <Group justify="flex-end" gap="xs">
          <Button variant="default" onClick={onCancel}>Cancel</Button>
          <Button type="submit" data-testid="save-current-confirm">{choiceOf(kind).label}</Button>
        </Group>
      </Stack>
    </form>
  );
}
