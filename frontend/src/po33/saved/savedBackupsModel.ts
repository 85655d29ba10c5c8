import { appStores, moveToBin, restoreWithToasts } from "../../library/bin";
import { libraryClient } from "../../library/client";
import { notify } from "../../shell/actions/notify";
import { errorText } from "../../shell/actions/runAction";
import { UserFacingError } from "../../shell/actions/userFacingError";
import { log } from "../../shell/log";
import { offerUndo } from "../../shell/status";
import { FlowStore } from "../restore/flowStore";
import { RAW_BODY_FILE, type SavedBackup } from "./backupRecord";
import { onBackupsChanged, readBackups } from "./backupRecords";
import { appBackupFolders } from "./backupFolders";
import { po33BackupStore } from "./po33BackupStore";
import { saveBackup, type BackupToSave } from "./saveBackup";
import { deletedText, SAVED_TEXTS } from "./savedTexts";
import { nextSavedList, SAVED_LIST_START, type SavedListAction, type SavedListState } from "./savedList";

// The saved backups of the PO-33 Backups page, for as long as the app runs: the list (read again
// after every change, from the page or the bin), saving, opening and deleting with Undo. Only
// the newest read of the list is shown.

/** How long Undo is offered: inside the library's own 10-second undo window. */
const UNDO_OFFER_MS = 8000;

export class SavedBackupsModel {
  readonly list = new FlowStore<SavedListState, SavedListAction>(SAVED_LIST_START, nextSavedList);
  private reads = 0;

  constructor() {
    onBackupsChanged(() => void this.reload());
  }

  dispatch(action: SavedListAction): void {
    this.list.dispatch(action);
  }

  async reload(): Promise<void> {
    const read = ++this.reads;
    try {
      const backups = await readBackups();
      if (read === this.reads) this.list.dispatch({ type: "loaded", backups });
    } catch (error) {
      log.error(`[Saved Backups] ${errorText(error)}`);
      if (read === this.reads) this.list.dispatch({ type: "load-failed" });
    }
  }

  /** Saves a decoded backup; rejects when it isn't saved (nothing of it is left behind then). */
  async save(backup: BackupToSave): Promise<SavedBackup> {
    const record = await saveBackup(backup, appBackupFolders());
    this.list.dispatch({ type: "saved" });
    return record;
  }

  /** Hands a saved backup's body to `show`; says so when its data can't be read. */
  async open(backup: SavedBackup, show: (record: SavedBackup, body: Uint8Array) => void): Promise<void> {
    let body: Uint8Array;
    try {
      body = await appBackupFolders().read(backup.dataDir, RAW_BODY_FILE);
    } catch (error) {
      log.error(`[Open Saved Backup] ${errorText(error)}`);
      notify(SAVED_TEXTS.openFailedTitle, SAVED_TEXTS.openFailed, "red");
      return;
    }
    show(backup, body);
  }

  /** Moves a backup to the Recycle Bin and offers Undo; a failure leaves it in the list. */
  async delete(backup: SavedBackup): Promise<void> {
    try {
      const client = await libraryClient();
      const { entry, name } = await moveToBin(client, po33BackupStore, backup);
      offerUndo({ message: deletedText(name), onUndo: () => void restoreWithToasts(client, appStores, entry, entry.undoToken), closeAfterMs: UNDO_OFFER_MS });
    } catch (error) {
      log.error(`[Delete Saved Backup] ${errorText(error)}`);
      notify(SAVED_TEXTS.deleteFailedTitle, error instanceof UserFacingError ? error.message : SAVED_TEXTS.deleteFailed, "red");
    }
  }
}

let model: SavedBackupsModel | null = null;

/** The app's one model of the saved backups. */
export function savedBackupsModel(): SavedBackupsModel {
  model ??= new SavedBackupsModel();
  return model;
}
