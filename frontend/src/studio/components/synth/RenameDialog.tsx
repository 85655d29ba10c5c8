import { Button, Group, Stack, TextInput } from "@mantine/core";
import { useState } from "react";
import { AppModal } from "../../../shell/frame/AppModal";
import { MAX_NAME_LENGTH } from "../../model/types";

interface Props {
  opened: boolean;
  /** The sound 0..15 being named. */
  index: number;
  name: string;
  onClose: () => void;
  onRename: (name: string) => void;
}

/** "Name for Sound 01": a name of up to 16 characters, with the count as the user types. */
export function RenameDialog({ opened, index, name, onClose, onRename }: Props) {
  return (
    <AppModal opened={opened} onClose={onClose} title={`Name for Sound ${String(index + 1).padStart(2, "0")}`}>
      {opened && <NameForm name={name} onCancel={onClose} onRename={onRename} />}
    </AppModal>
  );
}

function NameForm({ name, onCancel, onRename }: { name: string; onCancel: () => void; onRename: (name: string) => void }) {
  const [draft, setDraft] = useState(name);
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        onRename(draft);
      }}
    >
      <Stack gap="md">
        <TextInput
          label="Name"
          data-autofocus
          value={draft}
          maxLength={MAX_NAME_LENGTH}
          description={`${draft.length} of ${MAX_NAME_LENGTH} characters`}
          inputWrapperOrder={["label", "input", "description"]}
          onChange={(event) => setDraft(event.currentTarget.value)}
          data-testid="rename-sound-input"
        />
        <Group justify="flex-end" gap="xs">
          <Button variant="default" onClick={onCancel}>Cancel</Button>
          <Button type="submit" data-testid="rename-sound-save">Save</Button>
        </Group>
      </Stack>
    </form>
  );
}
