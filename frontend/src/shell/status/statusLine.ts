// The one status line of the pages: a short text that says what the app is doing or what the
// last action came to. A plain store, read in components with useSyncExternalStore.

type Listener = () => void;

export class StatusLine {
  private text = "";
  private readonly listeners = new Set<Listener>();

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): string => this.text;

  set(text: string): void {
    if (text === this.text) return;
    this.text = text;
    for (const listener of this.listeners) listener();
  }
}

export const statusLine = new StatusLine();

export function setStatus(text: string): void {
  statusLine.set(text);
}

export function clearStatus(): void {
  statusLine.set("");
}
