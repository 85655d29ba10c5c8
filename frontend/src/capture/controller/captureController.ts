// One take at a time: start the recorder, wait out the lead-in while learning the input's noise
// floor, wait armed for the transfer, record until it goes quiet (or the user stops, or the
// recorder ends the take), then cut the recording to the transfer. A plain store: components read
// it with useSyncExternalStore(controller.subscribe, controller.getSnapshot).
//
// Every start, stop and abort bumps `take`; anything that arrives for an older take (a level
// report, a stop answer, a start that resolves after an abort) is ignored.

import type { CaptureProfile } from "../profile";
import { emptyHistory, recordInHistory } from "../rules/levelHistory";
import { aroundSound, keptPart, trimmedPart, TRIM_THRESHOLD, type FrameRange } from "../rules/keptPart";
import { LEAD_IN_S } from "../rules/limits";
import { silenceStart, silenceStep, type SilenceState } from "../rules/silenceStop";
import { ARMED_START, LEAD_IN_START, armedStep, leadInStep, thresholdFor, type ArmedState, type LeadInState } from "../rules/startDetection";
import { ALREADY_RECORDING, isKept, type KeptAudio, type LevelReport, type RecordedAudio, type Recorder, type RecorderEnd, type SpanMeasure } from "../recorders/recorder";
import { systemClock, type CaptureClock } from "./clock";
import type { CaptureOutcome, CaptureTake, StartedBy, TakeEnd, TakeInfo } from "./take";
import { samplesTake, type TakeForm } from "./takeForms";

export type CapturePhase = "idle" | "starting" | "lead-in" | "armed" | "recording" | "stopping";

export interface CaptureSnapshot<T = CaptureTake> {
  /** "starting" while the recorder opens the input, before the lead-in. */
  readonly phase: CapturePhase;
  /** Whole seconds of lead-in left (5…1), 0 outside the lead-in. */
  readonly leadInSecondsLeft: number;
  /** Null until the take starts recording. */
  readonly startedBy: StartedBy | null;
  /** The latest levels of both channels, 0..1. */
  readonly levels: readonly [number, number];
  readonly inputName: string | null;
  /** Seconds since the take started recording, updated every 250 ms. */
  readonly elapsedS: number;
  /** The highest level in each of 56 slices of the budget, updated every 250 ms. */
  readonly history: readonly number[];
  /** The armed wait of this take, in seconds (it depends on the input's rate). */
  readonly armedWaitS: number;
  /** This take's threshold θ, learnt during the lead-in. */
  readonly threshold: number;
  /** How the last take ended; null while one runs or after an abort. */
  readonly outcome: CaptureOutcome<T> | null;
  /** Bumped by every start, stop and abort. */
  readonly take: number;
}

export interface CaptureControllerOptions<T = CaptureTake> {
  readonly profile: CaptureProfile;
  readonly recorder: Recorder;
  readonly clock?: CaptureClock;
  /** The form a finished take is handed over in; by default its samples (CaptureTake). */
  readonly takeForm?: TakeForm<T>;
}

/** The error of a take whose input vanished before the transfer started; nothing was kept. */
export class InputLostError extends Error {
  override readonly name = "InputLostError";
}

const TICK_MS = 250;
const LEAD_IN_MS = LEAD_IN_S * 1000;
const NO_LEVELS: readonly [number, number] = [0, 0];

let takeSequence = 0;

interface RunningTake {
  readonly id: number;
  readonly t0: number;
  readonly sampleRate: number;
  readonly inputName: string;
  readonly armedWaitS: number;
  leadIn: LeadInState;
  armed: ArmedState;
  silence: SilenceState | null;
  /** Milliseconds after T0 at which the transfer started. */
  startT: number | null;
  /** The latest reported position, in frames, when the recorder reports them. */
  frames: number | null;
  readonly history: number[];
  stopTicker: () => void;
}

export class CaptureController<T = CaptureTake> {
  private readonly profile: CaptureProfile;
  private readonly recorder: Recorder;
  private readonly clock: CaptureClock;
  private readonly takeForm: TakeForm<T>;
  private snapshot: CaptureSnapshot<T>;
  private running: RunningTake | null = null;
  private readonly listeners = new Set<() => void>();
  private readonly outcomeListeners = new Set<(outcome: CaptureOutcome<T>) => void>();

  constructor(options: CaptureControllerOptions<T>) {
    this.profile = options.profile;
    this.recorder = options.recorder;
    this.clock = options.clock ?? systemClock;
    // Without a form of its own, T is CaptureTake.
    this.takeForm = options.takeForm ?? (samplesTake as unknown as TakeForm<T>);
    this.snapshot = {
      phase: "idle",
      leadInSecondsLeft: 0,
      startedBy: null,
      levels: NO_LEVELS,
      inputName: null,
      elapsedS: 0,
      history: emptyHistory(),
      armedWaitS: 0,
      threshold: thresholdFor(0),
      outcome: null,
      take: 0,
    };
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): CaptureSnapshot<T> => this.snapshot;

  /** Calls `listener` with the outcome of every take that ends (not after an abort). */
  onOutcome(listener: (outcome: CaptureOutcome<T>) => void): () => void {
    this.outcomeListeners.add(listener);
    return () => this.outcomeListeners.delete(listener);
  }

  /**
   * Opens input `deviceId` (null: the default) and begins the lead-in. Rejects with
   * "already recording" while a take runs, or with the recorder's error (the input is released
   * first; the outcome is "failed" with the same error).
   */
  async start(deviceId: string | null): Promise<void> {
    if (this.snapshot.phase !== "idle") throw new Error(ALREADY_RECORDING);
    const id = this.snapshot.take + 1;
    this.set({ phase: "starting", take: id, outcome: null, levels: NO_LEVELS, startedBy: null, elapsedS: 0, history: emptyHistory() });
    let started;
    try {
      started = await this.recorder.start(
        deviceId,
        (report) => this.level(id, report),
        (end) => this.recorderEnded(id, end),
      );
    } catch (error) {
      if (this.snapshot.take !== id) return;
      this.recorder.teardown();
      this.finishWith({ kind: "failed", error }, { phase: "idle" });
      throw error;
    }
    if (this.snapshot.take !== id) {
      this.recorder.teardown();
      return;
    }
    const take: RunningTake = {
      id,
      t0: this.clock.now(),
      sampleRate: started.sampleRate,
      inputName: started.inputName,
      armedWaitS: this.profile.armedWaitS(started.sampleRate),
      leadIn: LEAD_IN_START,
      armed: ARMED_START,
      silence: null,
      startT: null,
      frames: null,
      history: emptyHistory(),
      stopTicker: () => undefined,
    };
    this.running = take;
    take.stopTicker = this.clock.every(TICK_MS, () => this.tick(take));
    this.set({ phase: "lead-in", inputName: started.inputName, armedWaitS: take.armedWaitS, leadInSecondsLeft: LEAD_IN_S, threshold: thresholdFor(0) });
  }

  /** Starts recording at once, without waiting for sound (lead-in or armed only). */
  recordNow(): void {
    const take = this.running;
    if (!take || (this.snapshot.phase !== "lead-in" && this.snapshot.phase !== "armed")) return;
    this.beginRecording(take, this.position(take), "manual");
  }

  /**
   * Stops the running take by hand and gives its outcome: the trimmed take (the whole
   * recording when no start was seen). Resolves null when no take runs or it was aborted meanwhile.
   */
  stop(): Promise<CaptureOutcome<T> | null> {
    return this.finish("user");
  }

  /** Drops the take at once, from any state, and releases the input. */
  abort(): void {
    if (this.snapshot.phase === "idle") return;
    this.dropRunningTake();
    this.set({ phase: "idle", take: this.snapshot.take + 1, outcome: null, levels: NO_LEVELS, leadInSecondsLeft: 0 });
  }

  /** Stops the running take's timers and releases the input, keeping nothing. */
  private dropRunningTake(): void {
    this.running?.stopTicker();
    this.running = null;
    this.recorder.teardown();
  }

  /** Milliseconds after T0 of the take's current position. */
  private position(take: RunningTake): number {
    return take.frames !== null ? (take.frames * 1000) / take.sampleRate : this.clock.now() - take.t0;
  }

  private level(id: number, report: LevelReport): void {
    const take = this.running;
    if (!take || take.id !== id) return;
    const phase = this.snapshot.phase;
    if (phase !== "lead-in" && phase !== "armed" && phase !== "recording") return;
    if (report.frames !== undefined) take.frames = report.frames;
    const point = { t: this.position(take), level: Math.max(report.levels[0], report.levels[1]) };
    const changes: Partial<Mutable<CaptureSnapshot<T>>> = { levels: [report.levels[0], report.levels[1]] };
    if (phase === "lead-in" && point.t < LEAD_IN_MS) {
      take.leadIn = leadInStep(take.leadIn, point);
      changes.threshold = thresholdFor(take.leadIn.noiseFloor);
      this.set(changes);
      if (take.leadIn.earlyStart !== null) this.beginRecording(take, take.leadIn.earlyStart, "sound");
    } else if (phase !== "recording") {
      take.armed = armedStep(take.armed, point, this.snapshot.threshold);
      if (phase === "lead-in") changes.phase = "armed";
      changes.leadInSecondsLeft = 0;
      this.set(changes);
      if (take.armed.start !== null) this.beginRecording(take, take.armed.start, "sound");
    } else {
      this.set(changes);
    }
    if (take.silence && take.startT !== null) {
      recordInHistory(take.history, point.t - take.startT, this.profile.budgetS, point.level);
      take.silence = silenceStep(take.silence, point, this.snapshot.threshold);
      if (take.silence.stop) void this.finish("silence");
    }
  }

  private beginRecording(take: RunningTake, startT: number, by: StartedBy): void {
    take.startT = startT;
    take.silence = silenceStart(by === "sound");
    this.set({ phase: "recording", startedBy: by, leadInSecondsLeft: 0 });
  }

  private tick(take: RunningTake): void {
    if (this.running !== take) return;
    const sinceT0 = this.clock.now() - take.t0;
    const phase = this.snapshot.phase;
    if (phase === "lead-in") {
      if (sinceT0 >= LEAD_IN_MS) this.set({ phase: "armed", leadInSecondsLeft: 0 });
      else this.set({ leadInSecondsLeft: Math.ceil((LEAD_IN_MS - sinceT0) / 1000) });
    } else if (phase === "armed") {
      if (sinceT0 - LEAD_IN_MS >= take.armedWaitS * 1000) this.nothingHeard(take);
    } else if (phase === "recording" && take.startT !== null) {
      this.set({ elapsedS: Math.max(0, (sinceT0 - take.startT) / 1000), history: [...take.history] });
    }
  }

  private nothingHeard(take: RunningTake): void {
    this.dropRunningTake();
    this.finishWith({ kind: "nothing-heard", waitedS: take.armedWaitS }, { phase: "idle", take: this.snapshot.take + 1, levels: NO_LEVELS });
  }

  private recorderEnded(id: number, end: RecorderEnd): void {
    const take = this.running;
    if (!take || take.id !== id) return;
    if (take.startT !== null) {
      void this.finish(end.reason, end.message);
      return;
    }
    // Nothing of the transfer was recorded yet: there is no take to keep.
    this.dropRunningTake();
    const error = end.reason === "lost" ? new InputLostError(end.message) : new Error(end.message);
    this.finishWith({ kind: "failed", error }, { phase: "idle", take: this.snapshot.take + 1, levels: NO_LEVELS });
  }

  private async finish(endedBy: TakeEnd, endMessage?: string): Promise<CaptureOutcome<T> | null> {
    const take = this.running;
    const phase = this.snapshot.phase;
    if (!take || (phase !== "lead-in" && phase !== "armed" && phase !== "recording")) return null;
    take.stopTicker();
    this.running = null;
    const id = this.snapshot.take + 1;
    const startedBy = this.snapshot.startedBy;
    this.set({ phase: "stopping", take: id, leadInSecondsLeft: 0 });
    let outcome: CaptureOutcome<T>;
    let audio: RecordedAudio | KeptAudio | null = null;
    // A recording the shell keeps is let go when no take comes of it.
    const dropKept = () => {
      if (audio && isKept(audio)) audio.discard();
    };
    try {
      audio = await (this.recorder.stopKeeping ? this.recorder.stopKeeping() : this.recorder.stop());
      const made = await this.takeForm(await this.cut(take, audio, { startedBy, endedBy, ...(endMessage !== undefined ? { endMessage } : {}) }));
      if (this.snapshot.take !== id) {
        dropKept();
        return null;
      }
      outcome = { kind: "take", take: made };
    } catch (error) {
      dropKept();
      if (this.snapshot.take !== id) return null;
      this.recorder.teardown();
      outcome = { kind: "failed", error };
    }
    this.finishWith(outcome, { phase: "idle", levels: NO_LEVELS });
    return outcome;
  }

  /** The recording cut to its transfer: the kept part, then the silence trimmed around the sound. */
  private async cut(take: RunningTake, audio: RecordedAudio | KeptAudio, end: Pick<TakeInfo, "startedBy" | "endedBy" | "endMessage">) {
    const rate = audio.sampleRate;
    const startFrame = take.startT === null ? null : Math.round((take.startT * rate) / 1000);
    let range: FrameRange;
    let measure: SpanMeasure | null = null;
    if (isKept(audio)) {
      const kept = keptPart(audio.frames, rate, startFrame);
      measure = await audio.measure(kept, TRIM_THRESHOLD);
      range = aroundSound(measure.loud, rate, kept);
    } else {
      range = trimmedPart(audio.channels, rate, keptPart(audio.channels[0]?.length ?? 0, rate, startFrame));
    }
    takeSequence += 1;
    const info: TakeInfo = { sampleRate: rate, source: "mic", name: take.inputName, sequence: takeSequence, ...end };
    return { info, audio, range, measure };
  }

  private finishWith(outcome: CaptureOutcome<T>, changes: Partial<Mutable<CaptureSnapshot<T>>>): void {
    this.set({ ...changes, outcome, leadInSecondsLeft: 0 });
    for (const listener of [...this.outcomeListeners]) listener(outcome);
  }

  private set(changes: Partial<Mutable<CaptureSnapshot<T>>>): void {
    this.snapshot = { ...this.snapshot, ...changes };
    for (const listener of [...this.listeners]) listener();
  }
}

type Mutable<T> = { -readonly [K in keyof T]: T[K] };
