import { createCaptureController, InputStore, po33CaptureProfile, waitWords, type CaptureController, type CaptureOutcome } from "../../capture";
import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import { RAW_BODY_FILE, RECORDING_FILE, type SavedBackup } from "../saved/backupRecord";
import { appBackupFolders, type BackupFolders } from "../saved/backupFolders";
import { decodeBackupWav, wavDuration } from "../shared";
import { CHECK_START, nextCheck, type CheckAction, type CheckState } from "./checkFlow";
import { checkTake, type DecodeWav } from "./checkTake";
import { CHECK_CAPTURE_TEXTS, RECORD_FAILED, TAKE_UNFINISHED } from "./checkTexts";
import { FlowStore } from "./flowStore";
import { RESTORE_TEXTS } from "./restoreTexts";

// One check of a restore: the user backs the unit up again (nothing is saved), the take is read
// like a backup take and its body compared with the saved one. The restore's length, which places
// a failed check, is the saved recording's length.

export const CHECK_CAPTURE = po33CaptureProfile(CHECK_CAPTURE_TEXTS);

interface SentBackup {
  body: Uint8Array;
  seconds: number;
}

export interface CheckDeps {
  folders: BackupFolders;
  capture: CaptureController;
  inputs: InputStore;
  decode: DecodeWav;
}

export class CheckSession {
  readonly flow = new FlowStore<CheckState, CheckAction>(CHECK_START, nextCheck);
  private sent: SentBackup | null = null;

  constructor(
    readonly backup: SavedBackup,
    readonly deps: CheckDeps = { folders: appBackupFolders(), capture: createCaptureController(CHECK_CAPTURE), inputs: new InputStore(), decode: decodeBackupWav },
  ) {}

  /** Follows the check's takes while the dialog is shown; the returned function drops any take and stops following. */
  attach(): () => void {
    const { capture } = this.deps;
    const stopListening = capture.onOutcome((outcome) => void this.takeEnded(outcome));
    return () => {
      stopListening();
      capture.abort();
    };
  }

  async record(): Promise<void> {
    if (this.flow.dispatch({ type: "record" }).phase !== "recording") return;
    try {
      this.sent ??= await this.readSent();
    } catch (error) {
      log.error(`[Check the Restore] couldn't read “${this.backup.name}”: ${errorText(error)}`);
      this.flow.dispatch({ type: "not-recorded", notice: { title: "Couldn't Check", body: RESTORE_TEXTS.loadFailed } });
      return;
    }
    const { capture, inputs } = this.deps;
    try {
      await capture.start(inputs.getSnapshot().chosenId);
    } catch (error) {
      log.error(`[Check the Restore] ${errorText(error)}`);
      this.flow.dispatch({ type: "not-recorded", notice: (await inputs.explainStartError(error)) ?? RECORD_FAILED });
    }
  }

  /** Stops the check take by hand; what was recorded is still compared. */
  stop(): void {
    void this.deps.capture.stop();
  }

  again(): void {
    this.flow.dispatch({ type: "again" });
  }

  private async readSent(): Promise<SentBackup> {
    const { folders } = this.deps;
    const body = await folders.read(this.backup.dataDir, RAW_BODY_FILE);
    const seconds = wavDuration(await folders.read(this.backup.dataDir, RECORDING_FILE));
    if (seconds <= 0) throw new Error("its recording has no length");
    return { body, seconds };
  }

  private async takeEnded(outcome: CaptureOutcome): Promise<void> {
    if (outcome.kind === "nothing-heard") {
      this.flow.dispatch({ type: "not-recorded", notice: { title: CHECK_CAPTURE_TEXTS.nothingHeardTitle, body: CHECK_CAPTURE_TEXTS.nothingHeardBody(waitWords(outcome.waitedS)) } });
      return;
    }
    if (outcome.kind === "failed") {
      log.error(`[Check the Restore] ${errorText(outcome.error)}`);
      this.flow.dispatch({ type: "not-recorded", notice: (await this.deps.inputs.explainStartError(outcome.error)) ?? TAKE_UNFINISHED });
      return;
    }
    if (this.flow.dispatch({ type: "take" }).phase !== "processing" || !this.sent) return;
    this.flow.dispatch({ type: "compared", checked: await checkTake(outcome.take, this.sent.body, this.sent.seconds, this.deps.decode) });
  }
}
