import { Alert, Button, Group, Menu, Stack, Text, Textarea } from "@mantine/core";
import { useState } from "react";
import { AppModal } from "../../../shell/frame/AppModal";
import { statusLine } from "../../../shell/status";
import { editedEnd } from "../../actions/sound";
import { DRUM_FILE_TYPES, importDrumFile, importDrumText, loadPresetFile, PRESET_FILE_TYPES } from "../../microtonicImport";
import { useStudioApp, useStudioState } from "../../useStudio";
import { useFilePicker } from "./useFilePicker";

/** Bringing sounds in from Microtonic: one drum into the edited end, or a preset's drums into half the kit. */
export function MicrotonicImport() {
  const { store } = useStudioApp();
  const [pasting, setPasting] = useState(false);
  const drumPicker = useFilePicker(DRUM_FILE_TYPES, (file) => void importDrumFile(store, file), "mtdrum-file");
  const firstHalf = useFilePicker(PRESET_FILE_TYPES, (file) => void loadPresetFile(store, file, 0), "mtpreset-file-1-8");
  const secondHalf = useFilePicker(PRESET_FILE_TYPES, (file) => void loadPresetFile(store, file, 8), "mtpreset-file-9-16");

  return (
    <Group gap="xs" wrap="wrap">
      <Button variant="default" onClick={() => setPasting(true)} data-testid="import-mtdrum">Import .mtdrum</Button>
      <Menu position="bottom-start">
        <Menu.Target>
          <Button variant="default" data-testid="load-mtpreset">Load .mtpreset</Button>
        </Menu.Target>
        <Menu.Dropdown>
          <Menu.Label>Load its drums into</Menu.Label>
          <Menu.Item onClick={firstHalf.open} data-testid="load-mtpreset-1-8">Sounds 1–8</Menu.Item>
          <Menu.Item onClick={secondHalf.open} data-testid="load-mtpreset-9-16">Sounds 9–16</Menu.Item>
        </Menu.Dropdown>
      </Menu>
      {drumPicker.input}
      {firstHalf.input}
      {secondHalf.input}
      <DrumDialog
        opened={pasting}
        onClose={() => setPasting(false)}
        onChooseFile={() => {
          setPasting(false);
          drumPicker.open();
        }}
      />
    </Group>
  );
}

interface DrumDialogProps {
  opened: boolean;
  onClose: () => void;
  onChooseFile: () => void;
}

/** Pasting a drum patch's text (or choosing its file instead); a refused text stays for fixing. */
function DrumDialog({ opened, onClose, onChooseFile }: DrumDialogProps) {
  const { store } = useStudioApp();
  const { state } = useStudioState();
  const [text, setText] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const target = `sound ${state.view.selected + 1}, end ${editedEnd(state) === "left" ? "A" : "B"}`;

  const close = () => {
    setProblem(null);
    onClose();
  };
  const apply = async () => {
    setBusy(true);
    const applied = await importDrumText(store, text);
    setBusy(false);
    if (!applied) {
      setProblem(statusLine.getSnapshot());
      return;
    }
    setText("");
    close();
  };

  return (
    <AppModal opened={opened} onClose={close} title="Import .mtdrum" size="lg">
      <Stack gap="sm">
        <Text size="sm">
          The drum goes into {target}. Paste the patch text from Microtonic, or choose a .mtdrum file.
        </Text>
        <Textarea
          data-autofocus
          autosize
          minRows={6}
          maxRows={14}
          ff="monospace"
          placeholder={'Name: "Kick"\nOscWave: Sine\n…'}
          aria-label="Patch text"
          value={text}
          onChange={(event) => {
            setText(event.currentTarget.value);
            setProblem(null);
          }}
          data-testid="mtdrum-text"
        />
        {problem && <Alert color="red" variant="light" data-testid="mtdrum-problem">{problem}</Alert>}
        <Group justify="space-between" gap="xs">
          <Button variant="subtle" onClick={onChooseFile} data-testid="import-mtdrum-file">Choose a File…</Button>
          <Group gap="xs">
            <Button variant="default" onClick={close}>Cancel</Button>
            <Button onClick={() => void apply()} disabled={text.trim() === ""} loading={busy} data-testid="import-mtdrum-apply">Import</Button>
          </Group>
        </Group>
      </Stack>
    </AppModal>
  );
}
