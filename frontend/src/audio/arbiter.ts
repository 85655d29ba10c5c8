// Who may sound. A transfer must reach the device clean, so while one plays the Studio's
// previews do not start, and the Studio's own audio is asked to stop when one begins.

type Listener = () => void;

let transferPlaying = false;
const transferStartListeners = new Set<Listener>();

export function isTransferPlaying(): boolean {
  return transferPlaying;
}

/** Marks a transfer as playing and asks every other sound source to stop. */
export function beginTransfer(): void {
  transferPlaying = true;
  for (const listener of transferStartListeners) listener();
}

export function endTransfer(): void {
  transferPlaying = false;
}

/** `listener` runs whenever a transfer starts; the returned function unsubscribes. */
export function onTransferStart(listener: Listener): () => void {
  transferStartListeners.add(listener);
  return () => transferStartListeners.delete(listener);
}
