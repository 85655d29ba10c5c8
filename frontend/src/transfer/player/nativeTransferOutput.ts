import { nativePosition, onNativePlayEnded, playNative, stopNative, type NativePlayEnded } from "../../shell/platform/audioOut";
import type { PlayEnd, Sounding, TransferOutput } from "./output";

// The shell's native playback as a transfer output. Ends arrive as events, possibly before the
// play call has answered, so they are kept until their play is known.

export interface NativeOutputDeps {
  play: typeof playNative;
  position: typeof nativePosition;
  stop: typeof stopNative;
  onEnded: typeof onNativePlayEnded;
}

const SHELL: NativeOutputDeps = { play: playNative, position: nativePosition, stop: stopNative, onEnded: onNativePlayEnded };

export function nativeTransferOutput(deps: NativeOutputDeps = SHELL): TransferOutput {
  const waiting = new Map<number, (end: PlayEnd) => void>();
  const early = new Map<number, PlayEnd>();
  let subscribed: Promise<unknown> | null = null;
  const deliver = ({ playId, reason, message }: NativePlayEnded) => {
    const end = { reason, ...(message === undefined ? {} : { message }) };
    const resolve = waiting.get(playId);
    if (resolve) {
      waiting.delete(playId);
      resolve(end);
    } else early.set(playId, end);
  };

  return {
    async play(samples, sampleRate, channels = 1) {
      subscribed ??= deps.onEnded(deliver);
      await subscribed;
      const { playId } = await deps.play(samples, sampleRate, channels);
      const ended = new Promise<PlayEnd>((resolve) => {
        const known = early.get(playId);
        if (known) {
          early.delete(playId);
          resolve(known);
        } else waiting.set(playId, resolve);
      });
      const sounding: Sounding = {
        position: async () => (await deps.position(playId)).seconds,
        stop: () => {
          deps.stop(playId).catch((error: unknown) => console.warn("Stopping the transfer failed:", error));
        },
        ended,
      };
      return sounding;
    },
  };
}
