import { Alert, Button, Group, Stack, Text } from "@mantine/core";
import { useState } from "react";
import { saveLibraryItem } from "../library/items";
import { notify } from "../shell/actions/notify";
import { AppModal } from "../shell/frame/AppModal";
import { SettingRow } from "../shell/settings/page/SettingRow";
import { restoreDemo, saveThenRestoreDemo } from "./restoreDemo";
import { studioEvents } from "./studioActions";
import { studioReady } from "./studioApp";

type Choice = "saveFirst" | "plain";

/** The Settings row that puts the House Kit and its demo patterns back, after a confirmation. */
export function RestoreDemoKitSetting() {
  const [opened, setOpened] = useState(false);
  const [running, setRunning] = useState<Choice | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  const close = () => {
    if (running) return;
    setOpened(false);
    setFailure(null);
  };

  const restore = async (choice: Choice) => {
    setRunning(choice);
    setFailure(null);
    try {
      const { store } = await studioReady(studioEvents);
      const outcome = choice === "saveFirst" ? await saveThenRestoreDemo(store, saveLibraryItem, new Date()) : restoreDemo(store);
      if (!outcome.restored) {
        setFailure(outcome.message);
        return;
      }
      setOpened(false);
      // A plain restore is announced by its Undo toast; a save is worth its own word.
      if (choice === "saveFirst") notify("Demo Kit Restored", outcome.message, "green");
    } finally {
      setRunning(null);
    }
  };

  return (
    <>
      <SettingRow title="Restore Demo Kit" description="Replace the current kit and patterns with the House Kit and demo patterns.">
        <Button variant="default" onClick={() => setOpened(true)} data-testid="restore-demo-kit">Restore Demo Kit</Button>
      </SettingRow>
      <AppModal opened={opened} onClose={close} title="Restore Demo Kit?" size="lg" data-testid="restore-demo-confirm">
        <Stack gap="sm">
          <Text size="sm">
            This replaces your 16 sounds and their names, your 16 patterns, the chain, tempo and swing. Mutes and solos are turned off. You get the
            House Kit and its demo patterns instead. Your settings, device choice and Library stay as they are.
          </Text>
          <Text size="sm" c="dimmed">You can undo it straight after. To keep a copy for later, save your Studio to the Library first.</Text>
          {failure && <Alert color="red" variant="light" data-testid="restore-demo-failure">{failure}</Alert>}
          <Group justify="flex-end" gap="xs" mt="xs">
            <Button variant="default" onClick={close} disabled={running !== null} data-testid="restore-demo-cancel">Cancel</Button>
            <Button variant="light" color="red" onClick={() => void restore("plain")} loading={running === "plain"} disabled={running === "saveFirst"} data-testid="restore-demo-plain">
              Restore
            </Button>
            <Button onClick={() => void restore("saveFirst")} loading={running === "saveFirst"} disabled={running === "plain"} data-testid="restore-demo-save-first">
              Save to Library First
            </Button>
          </Group>
        </Stack>
      </AppModal>
    </>
  );
}
