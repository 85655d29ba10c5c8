// What the client raises after a command changed something, so the pages can read again.

export type LibraryEvent = "assets-changed" | "recycle-changed" | "journal-changed" | "devices-changed";

type Listener = () => void;

export class LibraryEvents {
  private readonly listeners = new Map<LibraryEvent, Set<Listener>>();

  /** Calls `listener` after each `event`; returns the function that stops it. */
  on(event: LibraryEvent, listener: Listener): () => void {
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    set.add(listener);
    return () => {
      set.delete(listener);
    };
  }

  /** Raises each event once, in order; a throwing listener does not stop the others. */
  raise(...events: LibraryEvent[]): void {
    for (const event of events) {
      for (const listener of [...(this.listeners.get(event) ?? [])]) {
        try {
          listener();
        } catch (error) {
          console.error(`A listener of ${event} failed:`, error);
        }
      }
    }
  }
}
