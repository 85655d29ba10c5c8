import { ActionIcon, Button, Group, Menu, Tooltip } from "@mantine/core";
import { VolumeControl } from "../../audio/VolumeControl";
import { PlayButton } from "../playback/PlayButton";
import { BounceButton } from "../bounce/BounceButton";
import { ExportMicrotonicButton } from "../export/ExportMicrotonicButton";
import { StudioSendButton } from "../../transfer/send/StudioSendButton";
import { useStudioApp, useStudioState } from "../useStudio";
import type { SaveKind } from "../saveToLibrary";
import { shownName } from "./soundNames";

interface Props {
  onSave: (kind: SaveKind) => void;
}

/** Undo, redo, saving to the Library, the bounce and exports, and the shared volume. */
export function StudioHeader({ onSave }: Props) {
  const { store } = useStudioApp();
  const { state, canUndo, canRedo } = useStudioState();
  return (
    <Group justify="space-between" wrap="wrap" gap="sm" data-testid="studio-header">
      <Group gap="xs">
        <PlayButton />
        <Tooltip label="Undo (Ctrl+Z)">
          <ActionIcon variant="default" size="lg" aria-label="Undo" disabled={!canUndo} onClick={() => store.undo()} data-testid="studio-undo">↶</ActionIcon>
        </Tooltip>
        <Tooltip label="Redo (Ctrl+Shift+Z)">
          <ActionIcon variant="default" size="lg" aria-label="Redo" disabled={!canRedo} onClick={() => store.redo()} data-testid="studio-redo">↷</ActionIcon>
        </Tooltip>
        <Menu position="bottom-start">
          <Menu.Target>
            <Button variant="light" data-testid="save-to-library">Save to Library</Button>
          </Menu.Target>
          <Menu.Dropdown>
            <Menu.Item onClick={() => onSave("kit")} data-testid="save-kit">Kit (all 16 sounds)</Menu.Item>
            <Menu.Item onClick={() => onSave("pattern")} data-testid="save-pattern">Pattern {state.view.patternNumber}</Menu.Item>
            <Menu.Item onClick={() => onSave("snapshot")} data-testid="save-snapshot">Backup (sounds, patterns and timing)</Menu.Item>
            <Menu.Item onClick={() => onSave("voice")} data-testid="save-voice">{shownName(state.doc.voiceNames, state.view.selected)}</Menu.Item>
          </Menu.Dropdown>
        </Menu>
        <StudioSendButton />
        <BounceButton />
        <ExportMicrotonicButton />
      </Group>
      <VolumeControl />
    </Group>
  );
}
