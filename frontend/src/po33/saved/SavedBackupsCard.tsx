import { ActionIcon, Alert, Button, Card, Group, Loader, Stack, Text, Title, Tooltip } from "@mantine/core";
import { useEffect } from "react";
import { BinIcon } from "../../library/binPage/icons";
import { CheckRestoreDialog } from "../restore/CheckRestoreDialog";
import { RestoreDialog } from "../restore/RestoreDialog";
import { backUpFirstText, RESTORE_TEXTS } from "../restore/restoreTexts";
import { useFlow } from "../restore/useFlow";
import { CHECK_TEXTS } from "../restore/checkTexts";
import { canRestore, type SavedBackup } from "./backupRecord";
import { savedBackupsModel } from "./savedBackupsModel";
import { dialogBackup } from "./savedList";
import classes from "./saved.module.css";
import { backupSummary, SAVED_TEXTS as T } from "./savedTexts";

interface Props {
  /** Shows a saved backup's result again. */
  onOpen(record: SavedBackup, body: Uint8Array): void;
  /** The user wants to back the unit up before restoring: the page brings its recorder forward. */
  onBackUpFirst?(): void;
}

/** "Saved Backups": the list, with open, restore, check and delete for each backup. */
export function SavedBackupsCard({ onOpen, onBackUpFirst }: Props) {
  const model = savedBackupsModel();
  const state = useFlow(model.list);
  useEffect(() => void model.reload(), [model]);
  const open = dialogBackup(state);
  const close = () => model.dispatch({ type: "close-dialog" });

  return (
    <Card withBorder padding="md" data-testid="po33-saved-backups">
      <Stack gap="sm">
        <Title order={3}>{T.title}</Title>
        {state.backUpFirst && (
          <Alert color="blue" variant="light" data-testid="po33-back-up-first">
            <Stack gap="xs" align="flex-start">
              <Text size="sm">{backUpFirstText(state.backUpFirst.name)}</Text>
              <Button size="compact-sm" variant="default" onClick={() => model.dispatch({ type: "cancel-back-up-first" })}>
                {T.cancelBackUpFirst}
              </Button>
            </Stack>
          </Alert>
        )}
        {state.load === "failed" && (
          <Alert color="red" variant="light" data-testid="po33-saved-failed">
            {T.readFailed}
          </Alert>
        )}
        {state.load === "loading" && (
          <Group gap="sm">
            <Loader size="xs" />
            <Text size="sm" c="dimmed">
              {T.loading}
            </Text>
          </Group>
        )}
        {state.load === "ready" && state.backups.length === 0 && (
          <Text size="sm" c="dimmed" data-testid="po33-saved-empty">
            {T.empty}
          </Text>
        )}
        {state.backups.map((backup) => (
          <BackupRow key={backup.id} backup={backup} onOpen={() => void model.open(backup, onOpen)} />
        ))}
      </Stack>
      {open && state.dialog?.kind === "restore" && (
        <RestoreDialog
          key={open.id}
          backup={open}
          onClose={close}
          onBackUpFirst={() => {
            model.dispatch({ type: "back-up-first" });
            onBackUpFirst?.();
          }}
          onCheck={() => model.dispatch({ type: "open-dialog", kind: "check", backupId: open.id })}
        />
      )}
      {open && state.dialog?.kind === "check" && <CheckRestoreDialog key={open.id} backup={open} onClose={close} />}
    </Card>
  );
}

function BackupRow({ backup, onOpen }: { backup: SavedBackup; onOpen(): void }) {
  const model = savedBackupsModel();
  const restorable = canRestore(backup);
  const openDialog = (kind: "restore" | "check") => model.dispatch({ type: "open-dialog", kind, backupId: backup.id });
  return (
    <Group justify="space-between" wrap="nowrap" gap="sm" data-testid="po33-saved-row" data-name={backup.name}>
      <div style={{ minWidth: 0 }}>
        <Text fw={600} truncate>
          {backup.name}
        </Text>
        <Text size="xs" c="dimmed">
          {backupSummary(backup)}
        </Text>
      </div>
      <Group gap="xs" wrap="nowrap">
        <Button size="compact-sm" variant="default" onClick={onOpen} data-testid="po33-saved-open">
          {T.open}
        </Button>
        <Tooltip label={RESTORE_TEXTS.cantRestore} disabled={restorable} multiline w={260}>
          <Button size="compact-sm" disabled={!restorable} onClick={() => openDialog("restore")} data-testid="po33-saved-restore">
            {RESTORE_TEXTS.button}
          </Button>
        </Tooltip>
        <Button size="compact-sm" variant="default" disabled={!restorable} onClick={() => openDialog("check")} data-testid="po33-saved-check">
          {CHECK_TEXTS.title}
        </Button>
        <ActionIcon variant="subtle" color="red" aria-label={`${T.delete} ${backup.name}`} onClick={() => void model.delete(backup)} data-testid="po33-saved-delete">
          <BinIcon className={classes.icon} />
        </ActionIcon>
      </Group>
    </Group>
  );
}
