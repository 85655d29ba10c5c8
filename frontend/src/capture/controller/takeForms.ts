// The forms a finished take can be handed over in, made from the recording cut to its transfer.

import type { FrameRange } from "../rules/keptPart";
import { isKept, type KeptAudio, type RecordedAudio, type SpanMeasure } from "../recorders/recorder";
import type { CaptureTake, KeptTake, TakeInfo } from "./take";

/** A stopped recording cut to its transfer: frames `range` of `audio`. */
export interface CutRecording {
  readonly info: TakeInfo;
  readonly audio: RecordedAudio | KeptAudio;
  readonly range: FrameRange;
  /** Where the sound is in the kept part, when the shell measured it. */
  readonly measure: SpanMeasure | null;
}

export type TakeForm<T> = (cut: CutRecording) => Promise<T>;

function sliced(audio: RecordedAudio, range: FrameRange): Float32Array[] {
  return audio.channels.map((channel) => channel.slice(range.start, range.end));
}

/** The take's samples in the page: a kept recording is read (only the part cut) and let go. */
export const samplesTake: TakeForm<CaptureTake> = async ({ info, audio, range }) => {
  let channels: readonly Float32Array[];
  if (isKept(audio)) {
    try {
      channels = await audio.read(range);
    } finally {
      audio.discard();
    }
  } else channels = sliced(audio, range);
  const left = channels[0] ?? new Float32Array(0);
  return { ...info, left, right: channels[1] ?? left };
};

function peakOf(channels: readonly Float32Array[]): number {
  let peak = 0;
  for (const channel of channels) for (let i = 0; i < channel.length; i++) peak = Math.max(peak, Math.abs(channel[i]));
  return peak;
}

/** The take left where it is: in the shell when it kept the recording, else in the page. */
export const keptTake: TakeForm<KeptTake> = async ({ info, audio, range, measure }) => {
  const frames = range.end - range.start;
  if (isKept(audio)) return { ...info, frames, peak: measure?.peak ?? 0, channels: null, kept: { takeId: audio.takeId, range } };
  const channels = sliced(audio, range);
  return { ...info, frames, peak: peakOf(channels), channels, kept: null };
};
