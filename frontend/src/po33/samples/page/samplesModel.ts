import { InputStore, type Recorder } from "../../../capture";
import { CaptureRecorder } from "../../../capture/recorders/captureRecorder";
import { FRIENDLY_MESSAGES } from "../../../shell/actions/friendlyMessages";
import { notify } from "../../../shell/actions/notify";
import { errorText } from "../../../shell/actions/runAction";
import { UserFacingError } from "../../../shell/actions/userFacingError";
import { log } from "../../../shell/log";
import { runLabelled } from "../../../shell/status";
import { exportedText, exportKit } from "../export/exportKit";
import { applyKitAction, type KitAction } from "../kit/kitActions";
import type { KitSlotRecord } from "../kit/kitBinStore";
import { droppedText } from "../kit/kitRecord";
import { appKit, type KitRepository } from "../kit/kitRepository";
import type { Kit } from "../kit/slot";
import { longSampleAdvice, type CountInPhase } from "../sampling/countIn";
import { SamplingRun } from "../sampling/samplingRun";
import { importSound, MAX_SOURCE_SECONDS, UNREADABLE_SOUND } from "../sources/importSound";
import { MicRecording, RECORDING_LIMIT_REACHED } from "../sources/micRecording";
import { previewSlot, samplingSound } from "./slotPlayback";
import { moveSlotToBin } from "./slotToBin";

// The Samples page's state and what the user does on it, outside React. Changes to the kit go
// through the kit's repository as plain actions; sampling, recording and exports are runs the
// page shows while they last.

export interface Notice {
  readonly tone: "error" | "info";
  readonly title?: string;
  readonly text: string;
}

export interface Sampling {
  readonly slot: number;
  readonly phase: CountInPhase;
  /** What to do on the unit afterwards, for a Long Sample. */
  readonly advice: string | null;
}

export interface SamplesSnapshot {
  readonly loaded: boolean;
  readonly kit: Kit;
  readonly selected: number;
  readonly notice: Notice | null;
  readonly sampling: Sampling | null;
  /** The slot being recorded into from the microphone. */
  readonly recording: number | null;
  /** The microphone's level (0..1) while it records. */
  readonly micLevel: number;
  /** The label of an action under way ("Export Kit"), while it runs. */
  readonly busy: string | null;
}

const CLEAR_FAILED = "I couldn't clear that slot, so its sound is still there. Try again.";
const SAVE_FAILED = "I couldn't save that change to the kit on this device. Try again.";
const LOAD_FAILED = "I couldn't open your saved kit. Reopen PO-33 Samples to try again; nothing has been changed.";
const UNREADABLE_KIT = "Your saved kit couldn't be read, so the slots start empty.";

export class SamplesModel {
  private snapshot: SamplesSnapshot;
  private readonly listeners = new Set<() => void>();
  private run: SamplingRun | null = null;
  private mic: MicRecording | null = null;
  /** The inputs a sound can be recorded from. */
  readonly inputs = new InputStore();

  constructor(
    private readonly kit: KitRepository = appKit(),
    private readonly recorder: () => Recorder = () => new CaptureRecorder(1, () => MAX_SOURCE_SECONDS),
  ) {
    this.snapshot = { loaded: false, kit: kit.current(), selected: 1, notice: null, sampling: null, recording: null, micLevel: 0, busy: null };
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): SamplesSnapshot => this.snapshot;

  /** Reads the kit and follows its changes (the Recycle Bin may change it too). */
  start(): () => void {
    const unsubscribe = this.kit.subscribe(() => this.update({ kit: this.kit.current() }));
    const unwatch = this.inputs.watch();
    void this.inputs.refresh();
    this.kit.load().then(
      ({ dropped, unreadable }) => {
        const notice: Notice | null = dropped.length > 0 ? { tone: "error", text: droppedText(dropped) } : unreadable ? { tone: "error", text: UNREADABLE_KIT } : null;
        if (notice) log.warn(`[open kit] ${notice.text}`);
        this.update({ loaded: true, kit: this.kit.current(), notice });
      },
      (error: unknown) => {
        log.error(`[open kit] ${errorText(error)}`);
        this.update({ notice: { tone: "error", text: LOAD_FAILED } });
      },
    );
    return () => {
      unsubscribe();
      unwatch();
      this.stopSampling();
      this.mic?.abort();
      this.mic = null;
    };
  }

  select(slot: number): void {
    this.update({ selected: slot });
  }

  dismissNotice(): void {
    this.update({ notice: null });
  }

  /** Applies a change to the kit; a failure to keep it is shown and the kit stays as it was. */
  async act(action: KitAction): Promise<boolean> {
    try {
      await this.kit.change((kit) => applyKitAction(kit, action, Date.now()));
      return true;
    } catch (error) {
      log.error(`[change kit] ${errorText(error)}`);
      this.update({ notice: { tone: "error", text: SAVE_FAILED } });
      return false;
    }
  }

  async importFile(slot: number, file: File): Promise<void> {
    await this.busyWith("Import Sound", async () => {
      try {
        const source = await importSound(file);
        if (await this.act({ type: "put-sound", slot, source })) this.update({ notice: null });
      } catch (error) {
        log.error(`[Import Sound] ${errorText(error)}`);
        this.update({ notice: { tone: "error", text: error instanceof UserFacingError ? error.message : UNREADABLE_SOUND } });
      }
    });
  }

  async startRecording(slot: number): Promise<void> {
    if (this.snapshot.recording !== null || this.mic) return;
    const mic = new MicRecording(() => void this.stopRecording(), this.recorder());
    this.mic = mic;
    this.update({ recording: slot, notice: null });
    try {
      await mic.start(this.inputs.getSnapshot().chosenId, (micLevel) => this.update({ micLevel }));
    } catch (error) {
      this.mic = null;
      mic.abort();
      log.error(`[Record] ${errorText(error)}`);
      const explained = await this.inputs.explainStartError(error);
      const notice: Notice = explained ? { tone: "error", title: explained.title, text: explained.body } : { tone: "error", text: FRIENDLY_MESSAGES.microphone };
      this.update({ recording: null, notice });
    }
  }

  async stopRecording(): Promise<void> {
    const mic = this.mic;
    const slot = this.snapshot.recording;
    if (!mic || slot === null) return;
    this.mic = null;
    try {
      const take = await mic.stop(`Recording ${slot}`);
      const kept = await this.act({ type: "put-sound", slot, source: take.source });
      const notice: Notice | null = kept && take.limitReached ? { tone: "info", text: RECORDING_LIMIT_REACHED } : kept ? null : this.snapshot.notice;
      this.update({ recording: null, micLevel: 0, notice });
    } catch (error) {
      log.error(`[Record] ${errorText(error)}`);
      this.update({ recording: null, micLevel: 0, notice: { tone: "error", text: error instanceof UserFacingError ? error.message : FRIENDLY_MESSAGES.recording } });
    }
  }

  /** Sends the slot's sound to the Recycle Bin, with Undo for a few seconds. */
  async clearSlot(slot: number): Promise<void> {
    const record = this.snapshot.kit[slot - 1];
    if (!record?.source) return;
    await this.busyWith("Clear Slot", async () => {
      try {
        await moveSlotToBin(record as KitSlotRecord);
      } catch (error) {
        log.error(`[Clear Slot] ${errorText(error)}`);
        this.update({ notice: { tone: "error", text: error instanceof UserFacingError ? error.message : CLEAR_FAILED } });
      }
    });
  }

  /** Plays the slot's sound as the unit will hold it once pitched back. */
  async preview(slot: number): Promise<void> {
    await runLabelled("Preview", FRIENDLY_MESSAGES.preview, () => previewSlot(this.snapshot.kit[slot - 1]));
  }

  /** "Sample into PO-33": the count-in, then the prepared sound through the app's output. */
  sampleInto(slot: number): void {
    const record = this.snapshot.kit[slot - 1];
    const play = samplingSound(record);
    if (!play) return;
    this.stopSampling();
    const advice = record.longSample.enabled ? longSampleAdvice(record.longSample.semitones) : null;
    const run = new SamplingRun(play, (phase) => {
      if (this.run === run) this.update({ sampling: { slot, phase, advice } });
    });
    this.run = run;
    run.start();
  }

  stopSampling(): void {
    this.run?.stop();
    this.run = null;
  }

  closeSampling(): void {
    this.stopSampling();
    this.update({ sampling: null });
  }

  async exportKit(): Promise<void> {
    await this.busyWith("Export Kit", async () => {
      this.update({ notice: null });
      let failure: unknown = null;
      const exported = await runLabelled("Export Kit", FRIENDLY_MESSAGES.exportKit, () =>
        exportKit(this.snapshot.kit).catch((error: unknown) => {
          failure = error;
          throw error;
        }),
      );
      if (exported) notify("Export Kit", exportedText(exported), "green");
      if (failure !== null) this.update({ notice: { tone: "error", text: failure instanceof UserFacingError ? failure.message : FRIENDLY_MESSAGES.exportKit } });
    });
  }

  private async busyWith(label: string, work: () => Promise<void>): Promise<void> {
    if (this.snapshot.busy) return;
    this.update({ busy: label });
    try {
      await work();
    } finally {
      this.update({ busy: null });
    }
  }

  private update(change: Partial<SamplesSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}
