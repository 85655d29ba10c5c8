// Who may sound. A transfer must reach the device clean, so while one plays the Studio's
// previews do not start, and the Studio's own audio is asked to stop when one begins.

type Listener = () => void;

let transferPlaying = false;
const transferStartListeners = new Set<Listener>();
let transferStopper: Listener | null = null;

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

/**
 * The transfer page says how its playing transfer is stopped, for as long as it can play one;
 * the returned function withdraws it.
 */
export function setTransferStopper(stop: Listener): () => void {
  transferStopper = stop;
  return () => {
    if (transferStopper === stop) transferStopper = null;
  };
}

/** Stops a playing transfer so that the Studio may sound; says whether one was playing. */
export function stopTransfer(): boolean {
  if (!transferPlaying) return false;
  transferStopper?.();
  transferPlaying = false;
  return true;
}
