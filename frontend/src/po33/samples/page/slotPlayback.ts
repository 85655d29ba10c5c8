import { transferPlayer } from "../../../transfer/player/appTransferPlayer";
import type { SampleSlot } from "../kit/slot";
import { prepareSlot, PREPARED_RATE } from "../pipeline/prepare";
import type { Playing } from "../sampling/samplingRun";

// A slot's prepared sound through the app's output: the shell's own playback where it has one,
// at full scale, with the rest of the app's sounds silenced while it plays, one sound at a time.

/** Plays what the unit will hold once a Long Sample is pitched back: the sound at its own speed. */
export async function previewSlot(slot: SampleSlot): Promise<void> {
  const prepared = prepareSlot(slot, { withLongSample: false });
  if (!prepared) return;
  const end = await transferPlayer().play(prepared.samples, PREPARED_RATE).ended;
  if (end.reason === "failed") throw new Error(end.message ?? "the output failed");
}

/** What "Sample into PO-33" plays for `slot` (Long Sample counted); null for an empty slot. */
export function samplingSound(slot: SampleSlot): (() => Playing) | null {
  const prepared = prepareSlot(slot, { withLongSample: true });
  if (!prepared) return null;
  return () => {
    const playing = transferPlayer().play(prepared.samples, PREPARED_RATE);
    return { ended: playing.ended, stop: () => transferPlayer().stop() };
  };
}
