// Raised whenever the bin protocols change the "library" store (a removal, a restore, an older
// deleted item brought across), so the Library page can read its list again.

type Listener = () => void;

const listeners = new Set<Listener>();

/** Calls `listener` after each change the bin makes to the Library's items; returns the unsubscribe. */
export function onLibraryItemsChanged(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function announceLibraryItemsChanged(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch (error) {
      console.error("A listener of Library changes failed:", error);
    }
  }
}
