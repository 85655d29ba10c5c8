import { outputContext } from "../../audio/outputContext";
import type { PlayEnd, Sounding, TransferOutput } from "./output";

// The web view's engine as a transfer output. The signal goes straight to the destination at
// full scale: the shared volume is for listening, and a quieter transfer may not be understood.

/** A short lead so the first samples are not lost to a context that is just waking. */
const LEAD_SECONDS = 0.05;

export function webAudioTransferOutput(context: () => AudioContext = outputContext): TransferOutput {
  return {
    async play(samples, sampleRate, channels = 1) {
      const ctx = context();
      await ctx.resume();
      const frames = Math.floor(samples.length / channels);
      const buffer = ctx.createBuffer(channels, Math.max(1, frames), sampleRate);
      for (let channel = 0; channel < channels; channel++) {
        const data = buffer.getChannelData(channel);
        for (let i = 0; i < frames; i++) data[i] = samples[i * channels + channel];
      }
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
