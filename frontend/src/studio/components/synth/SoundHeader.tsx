import { ActionIcon, Button, Group, Text, Tooltip, UnstyledButton } from "@mantine/core";
import { useState } from "react";
import { renameSound } from "../../actions/sound";
import { selectSound } from "../../actions/view";
import { SOUND_COUNT } from "../../model/types";
import { LoopPreviewButton } from "../../playback/LoopPreviewButton";
import { previewSelected } from "../../studioActions";
import { useStudioApp, useStudioState } from "../../useStudio";
import { RenameDialog } from "./RenameDialog";

/** The selected sound: its number and name (renamed in a dialog), the way to its neighbours, and
 * the preview of what is being edited, once or on every beat. */
export function SoundHeader() {
  const app = useStudioApp();
  const { store } = app;
  const { state } = useStudioState();
  const [renaming, setRenaming] = useState(false);
  const index = state.view.selected;
  const name = state.doc.voiceNames[index];
  const step = (by: number) => store.dispatch(selectSound, (index + by + SOUND_COUNT) % SOUND_COUNT);

  return (
    <Group justify="space-between" wrap="wrap" gap="sm">
      <Group gap="xs" wrap="nowrap" miw={0}>
        <ActionIcon variant="default" size="lg" aria-label="Previous sound" onClick={() => step(-1)} data-testid="previous-sound">‹</ActionIcon>
        <Text fw={700} ff="monospace" c="dimmed" aria-label={`Sound ${index + 1}`}>{String(index + 1).padStart(2, "0")}</Text>
        <UnstyledButton onClick={() => setRenaming(true)} miw={0} aria-label={name ? `Rename ${name}` : "Add a Name"}>
          <Text fw={600} size="lg" truncate c={name ? undefined : "dimmed"} fs={name ? undefined : "italic"} data-testid="sound-name">
            {name || "Add a Name"}
          </Text>
        </UnstyledButton>
        <Tooltip label="Rename">
          <ActionIcon variant="subtle" aria-label="Rename" onClick={() => setRenaming(true)} data-testid="rename-sound">✎</ActionIcon>
        </Tooltip>
        <ActionIcon variant="default" size="lg" aria-label="Next sound" onClick={() => step(1)} data-testid="next-sound">›</ActionIcon>
      </Group>
      <Group gap="xs">
        <Tooltip label="Shortcut: P">
          <Button onClick={() => previewSelected(app)} data-testid="preview-sound">Preview the edited sound</Button>
        </Tooltip>
        <LoopPreviewButton />
      </Group>
      <RenameDialog
        opened={renaming}
        index={index}
        name={name}
        onClose={() => setRenaming(false)}
        onRename={(next) => {
          store.dispatch(renameSound, { index, name: next });
          setRenaming(false);
        }}
      />
    </Group>
  );
}
