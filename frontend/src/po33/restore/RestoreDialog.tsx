import { Alert, Button, Group, List, Progress, Stack, Text, Title } from "@mantine/core";
import { useEffect, useState } from "react";
import { AppModal } from "../../shell/frame/AppModal";
import type { SavedBackup } from "../saved/backupRecord";
import { RestoreSession } from "./restoreSession";
import { playingText, RESTORE_TEXTS as T } from "./restoreTexts";
import { useFlow } from "./useFlow";
import { Working } from "./Working";

interface Props {
  backup: SavedBackup;
  onClose(): void;
  /** The user chose Back Up First: the page takes them to record a backup of the unit. */
  onBackUpFirst(): void;
  onCheck(): void;
}

/** "Restore to PO-33": the steps, the erase question, the backup as it plays and how it ended. */
export function RestoreDialog({ backup, onClose, onBackUpFirst, onCheck }: Props) {
  const [session] = useState(() => new RestoreSession(backup));
  useEffect(() => () => session.close(), [session]);
  const state = useFlow(session.flow);
  const position = useFlow(session.position);

  const body = (() => {
    switch (state.step) {
      case "instructions":
        return (
          <>
            <Text size="sm">{T.intro}</Text>
            <List type="ordered" size="sm" spacing={4}>
              {T.steps.map((step) => (
                <List.Item key={step}>{step}</List.Item>
              ))}
            </List>
            <Alert color="yellow" variant="light" title="Loud Audio">
              {T.loudWarning}
            </Alert>
            <Group justify="flex-end">
              <Button onClick={() => session.play()} data-testid="restore-play">
                {T.play}
              </Button>
            </Group>
          </>
        );
      case "confirm-erase":
        return (
          <>
            <Title order={4}>{T.eraseTitle}</Title>
            <Text size="sm">{T.eraseBody}</Text>
            <Group justify="flex-end" gap="xs">
              <Button variant="default" onClick={() => session.cancelErase()} data-testid="restore-cancel">
                {T.cancel}
              </Button>
              <Button variant="default" onClick={onBackUpFirst} data-testid="restore-back-up-first">
                {T.backUpFirst}
              </Button>
              <Button color="red" onClick={() => void session.erase()} data-testid="restore-erase">
                {T.erase}
              </Button>
            </Group>
          </>
        );
      case "loading":
        return <Working text={T.loading} />;
      case "playing":
        return (
          <>
            <Text size="sm" data-testid="restore-progress">
              {playingText(position, state.seconds)}
            </Text>
            <Progress value={state.seconds > 0 ? (100 * position) / state.seconds : 0} animated />
            <Group justify="flex-end">
              <Button color="red" onClick={() => session.stop()} data-testid="restore-stop">
                {T.stop}
              </Button>
            </Group>
          </>
        );
      default:
        return <Ended step={state.step} onAgain={() => session.again()} onCheck={onCheck} onClose={onClose} />;
    }
  })();

  return (
    <AppModal opened onClose={onClose} title={`${T.title}: ${backup.name}`} size="lg">
      <Stack gap="md" data-testid="restore-dialog" data-step={state.step}>
        {body}
      </Stack>
    </AppModal>
  );
}

const ENDINGS = {
  finished: { color: "green", text: T.finished },
  stopped: { color: "yellow", text: T.stopped },
  "load-failed": { color: "red", text: T.loadFailed },
  "play-failed": { color: "red", text: T.playFailed },
} as const;

function Ended({ step, onAgain, onCheck, onClose }: { step: keyof typeof ENDINGS; onAgain(): void; onCheck(): void; onClose(): void }) {
  const ending = ENDINGS[step];
  return (
    <>
      <Alert color={ending.color} variant="light" data-testid="restore-ended">
        {ending.text}
      </Alert>
      <Group justify="flex-end" gap="xs">
        <Button variant="default" onClick={onClose}>
          {T.close}
        </Button>
        <Button variant={step === "finished" ? "default" : "filled"} onClick={onAgain} data-testid="restore-again">
          {T.playAgain}
        </Button>
        {step === "finished" && (
          <Button onClick={onCheck} data-testid="restore-check">
            {T.check}
          </Button>
        )}
      </Group>
    </>
  );
}
