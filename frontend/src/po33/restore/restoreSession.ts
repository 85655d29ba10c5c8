import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import { transferPlayer } from "../../transfer/player/appTransferPlayer";
import type { TransferPlayer } from "../../transfer/player/transferPlayer";
import { RECORDING_FILE, type SavedBackup } from "../saved/backupRecord";
import { appBackupFolders, type BackupFolders } from "../saved/backupFolders";
import { FlowStore } from "./flowStore";
import { isSounding, nextRestore, RESTORE_START, type RestoreAction, type RestoreState } from "./restoreFlow";
import { readStereoWav } from "./stereoWav";

// One restore of a saved backup: loads its recording once the user agreed to erase the unit and
// plays it through the app's transfer player, which silences every other sound of the app while
// it plays. The position is read a few times a second for the progress line.

const POSITION_MS = 250;

export interface RestoreDeps {
  folders: BackupFolders;
  player: Pick<TransferPlayer, "play" | "stop">;
}

export class RestoreSession {
  readonly flow = new FlowStore<RestoreState, RestoreAction>(RESTORE_START, nextRestore);
  readonly position = new FlowStore<number, number>(0, (_, seconds) => seconds);
  private stopPolling: () => void = () => undefined;

  constructor(
    readonly backup: SavedBackup,
    private readonly deps: RestoreDeps = { folders: appBackupFolders(), player: transferPlayer() },
  ) {}

  play(): void {
    this.flow.dispatch({ type: "play" });
  }

  cancelErase(): void {
    this.flow.dispatch({ type: "cancel-erase" });
  }

  async erase(): Promise<void> {
    if (this.flow.dispatch({ type: "erase" }).step !== "loading") return;
    let recording;
    try {
      recording = readStereoWav(await this.deps.folders.read(this.backup.dataDir, RECORDING_FILE));
    } catch (error) {
      log.error(`[Restore to PO-33] couldn't load the recording of “${this.backup.name}”: ${errorText(error)}`);
      this.flow.dispatch({ type: "load-failed" });
      return;
    }
    // Stopped or closed while loading: nothing plays.
    if (this.flow.getSnapshot().step !== "loading") return;
    this.position.dispatch(0);
    this.flow.dispatch({ type: "loaded", seconds: recording.frames / recording.sampleRate });
    const playing = this.deps.player.play(recording.samples, recording.sampleRate, 2);
    const timer = setInterval(() => void playing.position().then((seconds) => this.position.dispatch(seconds)), POSITION_MS);
    this.stopPolling = () => clearInterval(timer);
    const end = await playing.ended;
    this.stopPolling();
    if (end.reason === "failed") log.error(`[Restore to PO-33] the output failed: ${end.message ?? "no reason given"}`);
    this.flow.dispatch({ type: "ended", reason: end.reason });
  }

  /** Stops the restore that is loading or playing; it ends "stopped". */
  stop(): void {
    if (!isSounding(this.flow.getSnapshot())) return;
    if (this.flow.getSnapshot().step === "loading") this.flow.dispatch({ type: "ended", reason: "stopped" });
    else this.deps.player.stop();
  }

  again(): void {
    this.flow.dispatch({ type: "again" });
  }

  /** The dialog closes: whatever plays stops. */
  close(): void {
    this.stop();
    this.stopPolling();
  }
}
