// The Input Device picker's state: the list, the chosen input, the unnamed-inputs hint and the
// "Audio Input Disconnected" notice. The list is read on the user's Rescan, and on its own when
// the page opens and whenever devices change — but never on its own while the microphone is
// known to be refused, so the page doesn't keep asking.

import { KEYS } from "../../shell/prefs/keys";
import { readKey } from "../../shell/prefs/storage";
import { DISCONNECTED_TEXT, inputErrorKind, inputErrorText, type InputErrorText } from "../rules/inputErrors";
import { UNNAMED_HINT, inputList, keepChoice, type InputOption } from "./inputList";
import { systemInputs, type InputSource } from "./inputSource";

export interface InputsSnapshot {
  readonly options: readonly InputOption[];
  /** The chosen input's id; null is the default input. */
  readonly chosenId: string | null;
  /** The unnamed-inputs hint, when the system gives its inputs no names. */
  readonly hint: string | null;
  /** "Audio Input Disconnected", while shown. */
  readonly notice: InputErrorText | null;
  readonly scanning: boolean;
  /** Why the last read of the list failed, when it did. */
  readonly error: unknown;
}

export class InputStore {
  private snapshot: InputsSnapshot = { options: [], chosenId: null, hint: null, notice: null, scanning: false, error: null };
  private readonly listeners = new Set<() => void>();
  private reads = 0;

  constructor(private readonly source: InputSource = systemInputs) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): InputsSnapshot => this.snapshot;

  choose(id: string | null): void {
    this.set({ chosenId: id, notice: null });
  }

  dismissNotice(): void {
    this.set({ notice: null });
  }

  /** Reads the list because the user asked (Rescan Inputs, Record). */
  rescan(): Promise<void> {
    return this.read();
  }

  /** Reads the list on the page's own account: skipped while the microphone is refused. */
  async refresh(): Promise<void> {
    if (readKey(KEYS.micDenied) === "1" || (await this.source.permissionDenied())) return;
    await this.read();
  }

  /** Reads the list again whenever devices change, until the returned function is called. */
  watch(): () => void {
    return this.source.watch(() => void this.refresh());
  }

  /**
   * The title and body for a failed start on the chosen input. A format error on an input that
   * is gone once the list is read again reads "Audio Input Disconnected".
   */
  async explainStartError(error: unknown): Promise<InputErrorText | null> {
    const kind = inputErrorKind(error);
    if (kind === null) return null;
    if (kind === "format" && this.snapshot.chosenId !== null) {
      await this.read();
      if (this.snapshot.notice) return DISCONNECTED_TEXT;
    }
    return inputErrorText(kind, error);
  }

  private async read(): Promise<void> {
    const read = ++this.reads;
    this.set({ scanning: true });
    try {
      const list = inputList(await this.source.list());
      if (read !== this.reads) return;
      const choice = keepChoice(this.snapshot.chosenId, this.snapshot.options, list.options);
      this.set({
        options: list.options,
        chosenId: choice.chosenId,
        hint: list.unnamed ? UNNAMED_HINT : null,
        notice: choice.disconnected ? DISCONNECTED_TEXT : this.snapshot.notice,
        scanning: false,
        error: null,
      });
    } catch (error) {
      if (read === this.reads) this.set({ scanning: false, error });
    }
  }

  private set(changes: Partial<InputsSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...changes };
    for (const listener of [...this.listeners]) listener();
  }
}
