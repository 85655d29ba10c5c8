import { Button, Group, Stack, TagsInput } from "@mantine/core";
import { memo, useState } from "react";
import { AppModal } from "../../shell/frame/AppModal";
import type { ItemSummary } from "../page/itemSummary";

interface Props {
  item: ItemSummary | null;
  /** Tags in use anywhere in the Library, offered as the user types. */
  known: readonly string[];
  onClose: () => void;
  onSave: (item: ItemSummary, tags: string[]) => void;
}

/** "Edit Tags": the item's tags, typed and ended with Enter or a comma. */
export const TagsDialog = memo(function TagsDialog({ item, known, onClose, onSave }: Props) {
  return (
    <AppModal opened={item !== null} onClose={onClose} title={item ? `Tags for “${item.name}”` : "Edit Tags"}>
      {item && <TagsForm item={item} known={known} onCancel={onClose} onSave={onSave} />}
    </AppModal>
  );
});

function TagsForm({ item, known, onCancel, onSave }: { item: ItemSummary; known: readonly string[]; onCancel: () => void; onSave: Props["onSave"] }) {
  const [tags, setTags] = useState<string[]>([...item.tags]);
  return (
    <Stack gap="md">
      <TagsInput
        label="Tags"
        description="Press Enter or type a comma after each tag. Search finds items by their tags too."
        inputWrapperOrder={["label", "input", "description"]}
        data-autofocus
        data={[...known]}
        value={tags}
        onChange={setTags}
        clearable
        comboboxProps={{ withinPortal: true }}
        data-testid="library-tags-input"
      />
      <Group justify="flex-end" gap="xs">
        <Button variant="default" onClick={onCancel}>Cancel</Button>
        <Button onClick={() => onSave(item, tags)} data-testid="library-tags-save">Save Tags</Button>
      </Group>
    </Stack>
  );
}
