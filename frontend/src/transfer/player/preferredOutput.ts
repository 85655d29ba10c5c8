import { log } from "../../shell/log";
import { errorText } from "../../shell/actions/runAction";
import type { TransferOutput } from "./output";

// Native playback first; the web view's engine when the shell has none. An output that answered
// that it is not there is not asked again in this run; any other failure falls back this once.

const UNAVAILABLE = /isn't supported on this platform|unknown command|is not allowed/i;

export function preferredOutput(native: TransferOutput | null, web: TransferOutput): TransferOutput {
  let nativeGone = native === null;
  return {
    async play(samples, sampleRate, channels) {
      if (!nativeGone && native) {
        try {
          return await native.play(samples, sampleRate, channels);
        } catch (error) {
          const text = errorText(error);
          if (UNAVAILABLE.test(text)) nativeGone = true;
          log.warn(`Native playback unavailable, playing the transfer in the web view: ${text}`);
        }
      }
      return web.play(samples, sampleRate, channels);
    },
  };
}
