// The recorder on the shell's native capture service: exact samples at the input's own rate,
// with every level report stamped by its frame position. A stopped take stays in the shell; the
// page reads only the frames it needs, when it needs them.

import {
  abortAudioIn,
  measureAudioIn,
  onAudioInEnded,
  onAudioInLevel,
  readAudioIn,
  startAudioIn,
  stopAudioIn,
  type NativeRecording,
  type NativeTakeStarted,
} from "../../shell/platform/audioIn";
import { ALREADY_RECORDING, NOT_RECORDING, type FrameCap, type KeptAudio, type RecordedAudio, type Recorder, type RecorderEnd, type RecorderStarted } from "./recorder";

/** Rates an input may run at; the service's own cap covers the largest take of any of them. */
const LIKELY_RATES = [44100, 48000, 88200, 96000, 176400, 192000];

/** The words of a take that reached its cap of `seconds`. */
export function fullMessage(seconds: number): string {
  return `The recording reached its longest length of ${Math.round(seconds)} seconds, so I kept what came before.`;
}

/** Splits interleaved samples into `channels` arrays of at most `limit` frames. */
export function deinterleave(recording: NativeRecording, limit: number): Float32Array[] {
  const channels = Math.max(1, recording.channels);
  const frames = Math.min(limit, recording.frames, Math.floor(recording.samples.length / channels));
  if (channels === 1) return [recording.samples.slice(0, frames)];
  const out = Array.from({ length: channels }, () => new Float32Array(frames));
  for (let i = 0; i < frames; i++) {
    for (let c = 0; c < channels; c++) out[c][i] = recording.samples[i * channels + c];
  }
  return out;
}

export class NativeRecorder implements Recorder {
  private state: "idle" | "starting" | "running" = "idle";
  private takeId: number | null = null;
  private unlisten: (() => void)[] = [];

  constructor(
    private readonly channels: 1 | 2,
    private readonly capSeconds: FrameCap,
  ) {}

  async start(deviceId: string | null, onLevel: Parameters<Recorder["start"]>[1], onEnded: (end: RecorderEnd) => void): Promise<RecorderStarted> {
    if (this.state !== "idle") throw new Error(ALREADY_RECORDING);
    this.state = "starting";
    let limit = Infinity;
    let rate = 48000;
    let ended = false;
    const end = (reason: RecorderEnd["reason"], message: string) => {
      if (ended) return;
      ended = true;
      onEnded({ reason, message });
    };
    let started: NativeTakeStarted;
    try {
      this.unlisten = await Promise.all([
        onAudioInLevel((event) => {
          if (event.takeId !== this.takeId || ended) return;
          onLevel({ levels: [event.levels[0], event.levels[1]], frames: event.frames });
          if (event.frames >= limit) end("full", fullMessage(limit / rate));
        }),
        onAudioInEnded((event) => {
          if (event.takeId === this.takeId) end(event.reason, event.reason === "full" ? fullMessage(limit / rate) : event.message);
        }),
      ]);
      const maxFrames = Math.max(...LIKELY_RATES.map((rate) => Math.ceil(this.capSeconds(rate) * rate)));
      started = await startAudioIn(deviceId, this.channels, maxFrames);
    } catch (error) {
      this.release();
      throw error;
    }
    if (this.state !== "starting") {
      // Torn down while the service was starting: let go of the take it opened.
      void abortAudioIn(started.takeId).catch(() => undefined);
      throw new Error(NOT_RECORDING);
    }
    rate = started.sampleRate;
    limit = Math.ceil(this.capSeconds(rate) * rate);
    this.takeId = started.takeId;
    this.state = "running";
    return { sampleRate: started.sampleRate, channels: this.channels, inputName: started.inputName };
  }

  async stop(): Promise<RecordedAudio> {
    const audio = await this.stopKeeping();
    try {
      return { channels: await audio.read({ start: 0, end: audio.frames }), sampleRate: audio.sampleRate };
    } finally {
      audio.discard();
    }
  }

  async stopKeeping(): Promise<KeptAudio> {
    if (this.state !== "running" || this.takeId === null) throw new Error(NOT_RECORDING);
    const takeId = this.takeId;
    this.release();
    const stopped = await stopAudioIn(takeId);
    const limit = Math.ceil(this.capSeconds(stopped.sampleRate) * stopped.sampleRate);
    const wanted = this.channels;
    return {
      takeId,
      sampleRate: stopped.sampleRate,
      frames: Math.min(limit, stopped.frames),
      measure: (range, threshold) =>
        measureAudioIn(takeId, range, threshold).then(({ loudFirst, loudLast, peak }) => ({
          loud: loudFirst === null || loudLast === null ? null : { start: loudFirst, end: loudLast + 1 },
          peak,
        })),
      read: async (range) => {
        const channels = deinterleave(await readAudioIn(takeId, range), range.end - range.start);
        return wanted === 2 && channels.length === 1 ? [channels[0], channels[0]] : channels.slice(0, wanted);
      },
      discard: () => void abortAudioIn(takeId).catch(() => undefined),
    };
  }

  teardown(): void {
    const takeId = this.takeId;
    this.release();
    if (takeId !== null) void abortAudioIn(takeId).catch(() => undefined);
  }

  private release(): void {
    for (const stop of this.unlisten) stop();
    this.unlisten = [];
    this.takeId = null;
    this.state = "idle";
  }
}
