import { Button, Menu } from "@mantine/core";
import { useSyncExternalStore } from "react";
import { useStudioApp, useStudioState } from "../../studio/useStudio";
import { DEVICE } from "./sendTexts";
import { studioSender, type StudioSendChoice } from "./studioSend";

/** The Studio header's "Send to PO-32" menu (kit, selected sound, current pattern), and Stop while one sends. */
export function StudioSendButton() {
  const { store } = useStudioApp();
  const { state } = useStudioState();
  const sending = useSyncExternalStore(studioSender.subscribe, studioSender.getSnapshot);
  const send = (choice: StudioSendChoice) => void studioSender.send(choice, store.getState());
  if (sending) {
    return <Button color="red" variant="light" onClick={() => studioSender.stop()} data-testid="studio-send-stop">Stop Sending</Button>;
  }
  return (
    <Menu position="bottom-start">
      <Menu.Target>
        <Button variant="light" data-testid="studio-send">Send to {DEVICE}</Button>
      </Menu.Target>
      <Menu.Dropdown>
        <Menu.Item onClick={() => send("kit")} data-testid="studio-send-kit">Kit</Menu.Item>
        <Menu.Item onClick={() => send("sound")} data-testid="studio-send-sound">Sound {state.view.selected + 1}</Menu.Item>
        <Menu.Item onClick={() => send("pattern")} data-testid="studio-send-pattern">Pattern {state.view.patternNumber}</Menu.Item>
      </Menu.Dropdown>
    </Menu>
  );
}
