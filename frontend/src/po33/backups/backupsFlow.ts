import type { CaptureTake } from "../../capture";
import { CANT_READ_FILE, channelErrorCode, classifyChannels, po33ErrorText, toPo33Error, wavLayout, writeStereoWav24, type DecodeOptions, type Po33DecodeResult, type Po33Joined, type Po33Progress } from "../shared";
import { INITIAL_STATE, next, type BackupsAction, type BackupsState, type HeldTake, type View } from "./backupsState";
import { compressedFormat } from "./compressed";
import { asTakeWav } from "./fileTake";
import { joinedRecordingInWorker } from "./joinInWorker";
import { takeName, whenWords } from "./names";
import { pendingFileName, type PendingTake, type PendingTakes } from "./pendingTakes";
import { readTakes } from "./readTakes";
import { checkedJoin, takeOutcome, waitingCard, type TakeContext } from "./takeOutcome";
import { OPEN_WAV, PROGRESS, TAKES } from "./texts";

// The PO-33 Backups page's store: takes recorded or files opened are read here, one request at
// a time; an answer that comes after a newer request, "Start Over" or a file is dropped.

/** The most takes combined into one backup. */
export const MAX_TAKES = 3;

export interface BackupsBackEnd {
  decodeTake(wav: Uint8Array, keptIds: number[], options?: DecodeOptions): Promise<Po33DecodeResult>;
  decodeBackupWav(wav: Uint8Array, options?: DecodeOptions): Promise<Po33DecodeResult>;
  discardTakes(ids: number[]): Promise<void>;
  /** Whether a recording the PO-33 decoder refused is a PO-32 backup. */
  isPo32Backup(file: File): Promise<boolean>;
}

export interface BackupsFlowDeps {
  readonly backEnd: BackupsBackEnd;
  readonly pending: PendingTakes;
  readonly logError: (line: string) => void;
  readonly now?: () => Date;
}

type Listener = () => void;

const FAILED_TITLE = "Couldn't Read the Backup";

export class BackupsFlow {
  private state: BackupsState = INITIAL_STATE;
  private request = 0;
  private readonly listeners = new Set<Listener>();
  private readonly now: () => Date;

  constructor(private readonly deps: BackupsFlowDeps) {
    this.now = deps.now ?? (() => new Date());
  }

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): BackupsState => this.state;

  dispatch(action: BackupsAction): void {
    const after = next(this.state, action);
    if (after === this.state) return;
    this.state = after;
    for (const listener of [...this.listeners]) listener();
  }

  private begin(label: string): () => boolean {
    const number = ++this.request;
    this.dispatch({ type: "processing", label });
    return () => number === this.request;
  }

  private progress(current: () => boolean, label: (p: Po33Progress) => string): DecodeOptions {
    return { onProgress: (p) => current() && this.dispatch({ type: "progress", label: label(p), fraction: p.fraction }) };
  }

  /** A recorded take: checked, written as a WAV and read with the takes kept before it. */
  async receiveTake(take: CaptureTake): Promise<void> {
    const at = this.now();
    const number = Math.min(this.state.takes.length, MAX_TAKES - 1) + 1;
    const wav = writeStereoWav24(take.left, take.right, take.sampleRate);
    const kind = classifyChannels(take.left, take.right);
    if (kind !== "stereo") {
      const text = po33ErrorText(channelErrorCode(kind), "take").text;
      if (this.state.takes.length === 0) {
        this.request++;
        this.dispatch({ type: "show", view: { kind: "failed", title: FAILED_TITLE, text, recordingWav: wav, recordedAt: at.getTime(), recordTake: null } });
      } else {
        this.dispatch({ type: "show", view: { kind: "takes", title: TAKES.setAside(number), text, recordTake: number, waiting: false } });
      }
      return;
    }
    const entry = { file: pendingFileName(at.getTime()), seconds: Math.min(take.left.length, take.right.length) / take.sampleRate, recordedAt: at.getTime() };
    const context: TakeContext = { number, name: takeName(at), recordedAt: at.getTime(), damaged: take.endedBy === "lost" };
    await this.readNewest([...this.keptForNext(), { wav, id: null, entry }], context);
  }

  /** The kept takes a new take joins: the newest MAX_TAKES − 1 (the back end forgets the rest). */
  private keptForNext(): HeldTake[] {
    const kept = [...this.state.takes];
    const dropped = kept.splice(0, Math.max(0, kept.length - (MAX_TAKES - 1)));
    void this.deps.backEnd.discardTakes(dropped.flatMap((t) => (t.id === null ? [] : [t.id])));
    return kept;
  }

  private async readNewest(takes: HeldTake[], context: TakeContext, waitingAtStart = false): Promise<void> {
    const before = this.state.takes;
    const current = this.begin(takes.length > 1 ? PROGRESS.readingTake(1, takes.length) : PROGRESS.reading);
    try {
      const reading = await readTakes(this.deps.backEnd, takes, (index, count) =>
        this.progress(current, (p) => (p.stage === "merging" || count === 1 ? PROGRESS.stages[p.stage] : PROGRESS.readingTake(index + 1, count))),
      );
      if (!current()) return;
      let outcome = takeOutcome(reading, context);
      void this.deps.backEnd.discardTakes([...outcome.discard]);
      let view = outcome.view;
      if (outcome.join) {
        this.dispatch({ type: "progress", label: PROGRESS.checkingJoined, fraction: 0 });
        const joined = await this.joinTakes(outcome.join.segments, outcome.join.takes);
        if (!current()) return;
        view = checkedJoin(view, joined, joined ? await this.joinedBody(joined, current) : null);
        if (!current()) return;
      }
      if (waitingAtStart && view.kind !== "done" && outcome.takes.length > 0) {
        const last = outcome.takes[outcome.takes.length - 1].entry.recordedAt;
        view = waitingCard(outcome.takes.length, whenWords(new Date(last), this.now()));
      }
      outcome = { ...outcome, view };
      this.dispatch({ type: "show", view, takes: outcome.takes });
      await this.keepPending(outcome.takes, before);
    } catch (error) {
      if (!current()) return;
      this.deps.logError(`[Decode take] ${String(error)}`);
      const text = po33ErrorText(toPo33Error(error).code, "take").text;
      const newest = takes[takes.length - 1];
      this.dispatch({ type: "show", view: { kind: "failed", title: FAILED_TITLE, text, recordingWav: newest.wav, recordedAt: context.recordedAt, recordTake: null } });
    }
  }

  /** The joined recording; null when the takes can't be joined (or joining failed). */
  private async joinTakes(segments: readonly Po33Joined[], takes: ReadonlyMap<number, Uint8Array>): Promise<Uint8Array | null> {
    try {
      return await joinedRecordingInWorker(segments, takes);
    } catch (error) {
      this.deps.logError(`[Join takes] ${String(error)}`);
      return null;
    }
  }

  /** The body the joined recording decodes to; null when it doesn't decode. */
  private async joinedBody(joined: Uint8Array, current: () => boolean): Promise<Uint8Array | null> {
    try {
      return (await this.deps.backEnd.decodeBackupWav(joined, this.progress(current, () => PROGRESS.checkingJoined))).body;
    } catch (error) {
      this.deps.logError(`[Check joined recording] ${String(error)}`);
      return null;
    }
  }

  /** Writes the waiting takes to disk; a failure is logged and the page warns they aren't safe. */
  private async keepPending(takes: readonly HeldTake[], before: readonly HeldTake[]): Promise<void> {
    const unchanged = takes.length === before.length && takes.every((t, i) => t.entry.file === before[i].entry.file);
    if (unchanged) return;
    try {
      await this.deps.pending.write(
        takes.map((t): PendingTake => ({ entry: t.entry, wav: t.wav })),
        before.map((t) => t.entry),
      );
    } catch (error) {
      this.deps.logError(`PO-33 take could not be kept: ${String(error)}`);
      this.dispatch({ type: "takes-unsafe" });
    }
  }

  /** At start-up: takes left waiting are offered, and several are merged again. */
  async restorePending(): Promise<void> {
    if (this.state.view.kind !== "idle" || this.state.takes.length > 0) return;
    let found: PendingTake[];
    try {
      found = await this.deps.pending.read();
    } catch (error) {
      this.deps.logError(`[Read waiting takes] ${String(error)}`);
      return;
    }
    if (found.length === 0 || this.state.view.kind !== "idle") return;
    const takes: HeldTake[] = found.slice(-MAX_TAKES).map((t) => ({ wav: t.wav, id: null, entry: t.entry }));
    const last = takes[takes.length - 1].entry.recordedAt;
    if (takes.length === 1) {
      this.dispatch({ type: "show", view: waitingCard(1, whenWords(new Date(last), this.now())), takes });
      return;
    }
    this.state = { ...this.state, takes };
    const at = new Date(last);
    await this.readNewest(takes, { number: takes.length, name: takeName(at), recordedAt: last, damaged: false }, true);
  }

  /**
   * "Open Backup WAV": a compressed file is refused by name; a WAV opened while takes wait for
   * another play is that play; anything else is decoded as a whole.
   */
  async openFile(file: File): Promise<void> {
    const current = this.begin(PROGRESS.readingFile(file.name));
    const at = this.now();
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const format = compressedFormat(bytes.subarray(0, 16));
      if (format) {
        if (current()) this.show({ kind: "failed", title: CANT_READ_FILE, text: OPEN_WAV.compressed(format), recordingWav: null, recordedAt: at.getTime(), recordTake: null });
        return;
      }
      if (this.state.takes.length > 0 && current()) {
        const layout = wavLayout(bytes);
        const entry = { file: pendingFileName(at.getTime()), seconds: layout && layout.sampleRate > 0 ? layout.frames / layout.sampleRate : 0, recordedAt: at.getTime() };
        const context: TakeContext = { number: this.state.takes.length + 1, name: takeName(at), recordedAt: at.getTime(), damaged: false };
        return await this.readNewest([...this.keptForNext(), { wav: asTakeWav(bytes), id: null, entry }], context);
      }
      const result = await this.deps.backEnd.decodeBackupWav(bytes, this.progress(current, (p) => PROGRESS.stages[p.stage]));
      if (!current()) return;
      const name = file.name.replace(/\.wav$/i, "");
      this.show({ kind: "done", result, source: "file", name, recordingWav: bytes, takes: [], note: null, cantRestore: false, damaged: false, recordedAt: at.getTime(), saved: false });
    } catch (caught) {
      if (!current()) return;
      const error = toPo33Error(caught);
      this.deps.logError(`[Decode ${file.name}] ${error.message}`);
      if (await this.deps.backEnd.isPo32Backup(file).catch(() => false)) {
        if (current()) this.show({ kind: "po32", file });
        return;
      }
      if (!current()) return;
      const { title, text } = po33ErrorText(error.code, "file");
      this.show({ kind: "failed", title: title ?? FAILED_TITLE, text, recordingWav: null, recordedAt: at.getTime(), recordTake: null });
    }
  }

  /** Shows `view` over the current one, keeping the waiting takes. */
  show(view: View): void {
    this.dispatch({ type: "show", view });
  }

  /** A take that couldn't be recorded: what is waiting stays waiting. */
  showFailure(title: string, text: string): void {
    this.request++;
    this.show({ kind: "failed", title, text, recordingWav: null, recordedAt: this.now().getTime(), recordTake: this.state.takes.length > 0 ? this.state.takes.length + 1 : null });
  }

  /** Throws every take and result away, at the back end and on disk. */
  async startOver(): Promise<void> {
    this.request++;
    const takes = this.state.takes;
    const view = this.state.view;
    const resultTakes = view.kind === "done" ? view.takes : [];
    this.dispatch({ type: "start-over" });
    const ids = [...takes, ...resultTakes].flatMap((t) => (t.id === null ? [] : [t.id]));
    await this.deps.backEnd.discardTakes([...new Set(ids)]);
    await this.deps.pending.clear(takes.map((t) => t.entry)).catch((error: unknown) => this.deps.logError(`[Clear waiting takes] ${String(error)}`));
  }

  /** The result went into the library: its takes no longer wait. */
  async markSaved(): Promise<void> {
    const takes = this.state.takes;
    this.dispatch({ type: "saved" });
    await this.deps.pending.clear(takes.map((t) => t.entry)).catch((error: unknown) => this.deps.logError(`[Clear waiting takes] ${String(error)}`));
  }
}
