import { Button } from "@mantine/core";
import { useState } from "react";
import { notify } from "../../shell/actions/notify";
import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import type { Po33DecodeResult } from "../shared";
import type { BackupSource } from "./backupRecord";
import type { TakeToSave } from "./saveBackup";
import { savedBackupsModel } from "./savedBackupsModel";
import { SAVED_TEXTS as T, saveFailedText } from "./savedTexts";

interface Props {
  result: Po33DecodeResult;
  name: string;
  source: BackupSource;
  /** The recording that plays back exactly; without it the backup is saved as one that can't restore. */
  recordingWav?: Uint8Array;
  takes?: TakeToSave[];
  /** Whether the page already saved this result (the button is shown again after leaving the page). */
  saved?: boolean;
  /** Called once the backup is in the library: the page clears its pending takes here. */
  onSaved(): void;
}

/** "Save to Library" for a decoded backup: saved once, then the button says so. */
export function SaveBackupButton({ result, name, source, recordingWav, takes, saved = false, onSaved }: Props) {
  const [phase, setPhase] = useState<"idle" | "saving" | "saved">(saved ? "saved" : "idle");
  const save = async () => {
    setPhase("saving");
    try {
      await savedBackupsModel().save({ name, source, report: result.report, inspection: result.inspection, body: result.body, recordingWav, takes });
    } catch (error) {
      log.error(`[Save to Library] ${errorText(error)}`);
      notify(T.saveFailedTitle, saveFailedText(source), "red");
      setPhase("idle");
      return;
    }
    setPhase("saved");
    onSaved();
  };
  return (
    <Button onClick={() => void save()} loading={phase === "saving"} disabled={phase === "saved"} data-testid="po33-save-backup" data-saved={phase === "saved"}>
      {phase === "saved" ? T.saved : T.save}
    </Button>
  );
}
