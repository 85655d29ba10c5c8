// The recorder on the web view's own audio input: getUserMedia with every voice processing
// switched off, an AudioWorklet that posts blocks to this thread, and a silent sink so the input
// is processed without being heard. The samples come at the audio context's own rate, which is
// the rate the engine delivers the input at.

import processorUrl from "./captureProcessor.ts?worker&url";
import { stereoRefusal, EngineStartError } from "./refusals";
import { ALREADY_RECORDING, NOT_RECORDING, type FrameCap, type LevelReport, type RecordedAudio, type Recorder, type RecorderEnd, type RecorderStarted } from "./recorder";
import { SampleSpool } from "./sampleSpool";
import { fullMessage } from "./nativeRecorder";

/** Longest wait for the last block after asking the worklet to flush. */
const FLUSH_WAIT_MS = 500;
/** An engine not running this long after it was asked to is taken as not starting. */
const ENGINE_START_WAIT_MS = 3000;
const PROCESSING_OFF = { echoCancellation: false, noiseSuppression: false, autoGainControl: false } as const;

export const LOST_MESSAGE = "The input was disconnected, so I kept what was recorded until then.";
export const MEMORY_MESSAGE = "There wasn't enough memory for a longer recording, so I kept what was recorded until then.";

interface Session {
  readonly stream: MediaStream;
  readonly context: AudioContext;
  readonly node: AudioWorkletNode;
  readonly spool: SampleSpool;
}

export class WebRecorder implements Recorder {
  private state: "idle" | "starting" | "running" = "idle";
  private session: Session | null = null;
  private attempt = 0;

  constructor(
    private readonly channels: 1 | 2,
    private readonly capSeconds: FrameCap,
  ) {}

  async start(deviceId: string | null, onLevel: (report: LevelReport) => void, onEnded: (end: RecorderEnd) => void): Promise<RecorderStarted> {
    if (this.state !== "idle") throw new Error(ALREADY_RECORDING);
    this.state = "starting";
    const attempt = ++this.attempt;
    let stream: MediaStream | null = null;
    let context: AudioContext | null = null;
    try {
      stream = await navigator.mediaDevices.getUserMedia({ audio: this.constraints(deviceId) });
      const track = stream.getAudioTracks()[0];
      const settings = track.getSettings();
      if (settings.echoCancellation || settings.noiseSuppression || settings.autoGainControl) {
        await track.applyConstraints({ ...track.getConstraints(), ...PROCESSING_OFF }).catch(() => undefined);
      }
      if (this.channels === 2) {
        const refusal = stereoRefusal(settings);
        if (refusal) throw refusal;
      }
      context = makeContext(settings.sampleRate);
      await context.audioWorklet.addModule(processorUrl);
      await Promise.race([context.resume(), new Promise((resolve) => setTimeout(resolve, ENGINE_START_WAIT_MS))]);
      if (context.state !== "running") throw new EngineStartError();
      const rate = context.sampleRate;
      const node = new AudioWorkletNode(context, "voltane-capture", {
        numberOfInputs: 1,
        numberOfOutputs: 1,
        outputChannelCount: [1],
        processorOptions: { channels: this.channels },
      });
      const silent = context.createGain();
      silent.gain.value = 0;
      context.createMediaStreamSource(stream).connect(node);
      node.connect(silent).connect(context.destination);
      const spool = new SampleSpool(this.channels, this.capSeconds(rate) * rate);
      if (attempt !== this.attempt) throw new Error(NOT_RECORDING);
      this.session = { stream, context, node, spool };
      this.listen(this.session, onLevel, onEnded);
      this.state = "running";
      return { sampleRate: rate, channels: this.channels, inputName: track.label };
    } catch (error) {
      stream?.getTracks().forEach((t) => t.stop());
      void context?.close().catch(() => undefined);
      if (attempt === this.attempt) this.state = "idle";
      throw error;
    }
  }

  async stop(): Promise<RecordedAudio> {
    const session = this.session;
    if (this.state !== "running" || !session) throw new Error(NOT_RECORDING);
    await flush(session.node, FLUSH_WAIT_MS);
    const audio = { channels: session.spool.channels(), sampleRate: session.context.sampleRate };
    this.teardown();
    return audio;
  }

  teardown(): void {
    this.attempt++;
    const session = this.session;
    this.session = null;
    this.state = "idle";
    if (!session) return;
    session.node.port.onmessage = null;
    session.stream.getTracks().forEach((track) => {
      track.onended = null;
      track.stop();
    });
    void session.context.close().catch(() => undefined);
  }

  private constraints(deviceId: string | null): MediaTrackConstraints {
    return {
      ...PROCESSING_OFF,
      ...(deviceId ? { deviceId: { exact: deviceId } } : {}),
      ...(this.channels === 2 ? { channelCount: { ideal: 2 }, sampleRate: { ideal: 48000 } } : {}),
    };
  }

  private listen(session: Session, onLevel: (report: LevelReport) => void, onEnded: (end: RecorderEnd) => void): void {
    let ended = false;
    const end = (reason: RecorderEnd["reason"], message: string) => {
      if (ended || this.session !== session) return;
      ended = true;
      onEnded({ reason, message });
    };
    session.node.port.onmessage = (event: MessageEvent) => {
      const data = event.data as { type: string; levels?: number[]; frames?: number; channels?: Float32Array[] };
      if (data.type === "level" && data.levels && !ended) {
        onLevel({ levels: [data.levels[0], data.levels[1] ?? data.levels[0]], frames: data.frames });
      } else if (data.type === "block" && data.channels && !ended) {
        const kept = session.spool.append(data.channels);
        const rate = session.context.sampleRate;
        if (kept === "full") end("full", fullMessage(session.spool.capacity / rate));
        else if (kept === "memory") end("memory", MEMORY_MESSAGE);
      }
    };
    session.node.onprocessorerror = () => end("lost", LOST_MESSAGE);
    session.stream.getAudioTracks().forEach((track) => {
      track.onended = () => end("lost", LOST_MESSAGE);
    });
  }
}

/** An audio context at the input's reported rate when it reports one the engine accepts. */
function makeContext(reportedRate: number | undefined): AudioContext {
  if (reportedRate && reportedRate > 0) {
    try {
      return new AudioContext({ sampleRate: reportedRate });
    } catch {
      /* the engine runs only at its own rate: use it */
    }
  }
  return new AudioContext();
}

/** Asks the worklet for its last partial block and waits for it, at most `waitMs`. */
function flush(node: AudioWorkletNode, waitMs: number): Promise<void> {
  return new Promise((resolve) => {
    const previous = node.port.onmessage;
    const timer = setTimeout(done, waitMs);
    function done() {
      clearTimeout(timer);
      node.port.onmessage = previous;
      resolve();
    }
    node.port.onmessage = (event: MessageEvent) => {
      previous?.call(node.port, event);
      if ((event.data as { type?: string }).type === "flushed") done();
    };
    node.port.postMessage("flush");
  });
}
