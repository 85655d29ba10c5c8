import { Button, Group, Stack, TextInput } from "@mantine/core";
import { memo, useState } from "react";
import { AppModal } from "../../shell/frame/AppModal";
import type { ItemSummary } from "../page/itemSummary";

interface Props {
  item: ItemSummary | null;
  onClose: () => void;
  onRename: (item: ItemSummary, name: string) => void;
}

/** "Rename": a new name for an item; left empty, the old name stays. */
export const RenameDialog = memo(function RenameDialog({ item, onClose, onRename }: Props) {
  return (
    <AppModal opened={item !== null} onClose={onClose} title="Rename">
      {item && <NameForm item={item} onCancel={onClose} onRename={onRename} />}
    </AppModal>
  );
});

function NameForm({ item, onCancel, onRename }: { item: ItemSummary; onCancel: () => void; onRename: Props["onRename"] }) {
  const [draft, setDraft] = useState(item.name);
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        onRename(item, draft);
      }}
    >
      <Stack gap="md">
        <TextInput
          label="Name"
          description="Left empty, the name stays as it is."
          inputWrapperOrder={["label", "input", "description"]}
          data-autofocus
          value={draft}
          onChange={(event) => setDraft(event.currentTarget.value)}
          data-testid="library-rename-input"
        />
        <Group justify="flex-end" gap="xs">
          <Button variant="default" onClick={onCancel}>Cancel</Button>
          <Button type="submit" data-testid="library-rename-save">Rename</Button>
        </Group>
      </Stack>
    </form>
  );
}
