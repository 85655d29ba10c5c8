import { outputContext } from "../../audio/outputContext";
import type { PlayEnd, Sounding, TransferOutput } from "./output";

// The web view's engine as a transfer output. The signal goes straight to the destination at
// full scale: the shared volume is for listening, and a quieter transfer may not be understood.

/** A short lead so the first samples are not lost to a context that is just waking. */
const LEAD_SECONDS = 0.05;

export function webAudioTransferOutput(context: () => AudioContext = outputContext): TransferOutput {
  return {
    async play(samples, sampleRate) {
      const ctx = context();
      await ctx.resume();
      const buffer = ctx.createBuffer(1, Math.max(1, samples.length), sampleRate);
      buffer.copyToChannel(samples as Float32Array<ArrayBuffer>, 0);
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(ctx.destination);
      const startAt = ctx.currentTime + LEAD_SECONDS;
      let stopped = false;
      const ended = new Promise<PlayEnd>((resolve) => {
        source.onended = () => {
          source.disconnect();
          resolve({ reason: stopped ? "stopped" : "done" });
        };
      });
      source.start(startAt);
      const sounding: Sounding = {
        position: async () => Math.min(buffer.duration, Math.max(0, ctx.currentTime - startAt)),
        stop: () => {
          if (stopped) return;
          stopped = true;
          source.stop();
        },
        ended,
      };
      return sounding;
    },
  };
}
