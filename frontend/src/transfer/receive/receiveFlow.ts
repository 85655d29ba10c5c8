import { errorText } from "../../shell/actions/runAction";
import { UserFacingError } from "../../shell/actions/userFacingError";
import type { DecodedRecording, MonoTake, TakesDecode } from "../decode";
import type { ReceivedTake } from "./takes/receivedTake";
import { INITIAL_RECEIVE, type ReceiveState } from "./takes/receiveState";
import {
  combinesWithKept,
  finalResult,
  firstTakeHeldNothing,
  firstTakeMerged,
  firstTakeStep,
  laterTakeMerged,
  readingFailed,
  startOver,
  takeArrived,
  useSetAsideTake,
  useWhatCameThrough,
} from "./takes/takesRules";

// The receive side's store and the reading of takes. Every reading carries a request number;
// when a newer take, "Start Over" or another file has come since, its answer is dropped.

export interface ReceiveDecoders {
  decodeTransfer(take: MonoTake, label: string): Promise<DecodedRecording>;
  decodeTakes(takes: readonly MonoTake[]): Promise<TakesDecode>;
  /** Writes a failed reading to the log. */
  logError(line: string): void;
}

type Listener = () => void;

export class ReceiveFlow {
  private state: ReceiveState = INITIAL_RECEIVE;
  private request = 0;
  private readonly listeners = new Set<Listener>();

  constructor(private readonly decoders: ReceiveDecoders) {}

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): ReceiveState => this.state;

  private set(next: ReceiveState): void {
    if (next === this.state) return;
    this.state = next;
    for (const listener of this.listeners) listener();
  }

  /** Runs `read` as request `number` under `label`; its state is taken only while still current. */
  private async run(label: string, source: "mic" | "file", read: (current: () => boolean) => Promise<ReceiveState | null>): Promise<void> {
    const number = ++this.request;
    const current = () => number === this.request;
    try {
      const next = await read(current);
      if (next && current()) this.set(next);
    } catch (error) {
      if (!current()) return;
      this.decoders.logError(`[${label}] ${errorText(error)}`);
      this.set(readingFailed(this.state, source, error instanceof UserFacingError ? error.message : undefined));
    }
  }

  /** A take came in (recorded, or a WAV opened): read it alone, or with the takes kept. */
  receiveTake(take: ReceivedTake, silenceStopped = false): Promise<void> {
    const combining = combinesWithKept(this.state);
    this.set(takeArrived(this.state, take, silenceStopped));
    if (combining) {
      return this.run("Decode takes", take.source, async () => {
        const kept = this.state.takes;
        return laterTakeMerged(this.state, take, await this.decoders.decodeTakes([...kept, take]));
      });
    }
    const label = take.source === "file" ? `Decode ${take.fileName ?? take.name}` : "Decode take";
    return this.run(label, take.source, async (current) => {
      const decoded = await this.decoders.decodeTransfer(take, label);
      if (!current()) return null;
      const step = firstTakeStep(decoded);
      if (step === "noData") return firstTakeHeldNothing(this.state, take);
      if (step === "final") return finalResult(this.state, [take], decoded);
      try {
        return firstTakeMerged(this.state, take, decoded, await this.decoders.decodeTakes([take]));
      } catch (error) {
        // The merger only says whether another play could help; without its answer the take's
        // own reading still stands.
        this.decoders.logError(`[Decode takes] ${errorText(error)}`);
        return finalResult(this.state, [take], decoded);
      }
    });
  }

  /**
   * An opened file: `load` reads it into a take (or finds it is a PO-33 backup, when it has
   * shown that itself and resolves null). A file that can't be read shows the transfer-file
   * message; takes kept for another play stay.
   */
  async receiveFile(fileName: string, load: () => Promise<ReceivedTake | null>): Promise<void> {
    const number = ++this.request;
    const before = combinesWithKept(this.state) ? this.state : INITIAL_RECEIVE;
    this.set({ ...before, view: { kind: "processing", source: "file", silenceStopped: false, partial: null } });
    let take: ReceivedTake | null;
    try {
      take = await load();
    } catch (error) {
      if (number !== this.request) return;
      this.decoders.logError(`[Decode ${fileName}] ${errorText(error)}`);
      this.set(readingFailed(before, "file"));
      return;
    }
    if (!take || number !== this.request) return;
    // Back to the card it was opened from, so the take joins the ones kept.
    this.set(before);
    await this.receiveTake(take);
  }

  /** "Use Take {n}": the take set aside, read on its own. */
  useSetAsideTake(): Promise<void> {
    const take = this.state.setAside;
    if (!take) return Promise.resolve();
    return this.run("Decode take", take.source, async () => useSetAsideTake(this.state, await this.decoders.decodeTransfer(take, "Decode take")));
  }

  useWhatCameThrough(): void {
    this.set(useWhatCameThrough(this.state));
  }

  /** Drops every take and result; a reading still under way is ignored when it answers. */
  startOver(): void {
    this.request++;
    this.set(startOver());
  }

  /** A take that could not be recorded: the takes kept so far stay for another try. */
  showFailure(title: string, message: string): void {
    this.request++;
    this.set({ ...this.state, setAside: null, view: { kind: "failed", title, message } });
  }

  setName(name: string): void {
    this.set({ ...this.state, name });
  }

  /** The result or the takes were saved or loaded: leaving the page no longer asks. */
  markSaved(): void {
    this.set({ ...this.state, saved: true });
  }

  /** An opened WAV turned out to be a PO-33 backup. */
  showPo33Backup(file: File): void {
    this.request++;
    this.set({ ...INITIAL_RECEIVE, view: { kind: "po33", file } });
  }
}
