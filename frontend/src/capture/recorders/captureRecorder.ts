// The recorder the pages use: the shell's native capture when it works here, else the web
// view's own input. The native service is given up for the session on its first answer that
// isn't an input error (it says "isn't supported on this platform", or an older shell doesn't
// know the command), logged once. Each start also keeps the remembered microphone refusal
// up to date.

import { hasShell } from "../../ipc";
import { CommandError } from "../../ipc";
import { audioInErrorCode } from "../../shell/platform/audioIn";
import { KEYS } from "../../shell/prefs/keys";
import { removeKey, writeKey } from "../../shell/prefs/storage";
import { inputErrorKind } from "../rules/inputErrors";
import { NativeRecorder } from "./nativeRecorder";
import { ALREADY_RECORDING, NOT_RECORDING, type FrameCap, type KeptAudio, type RecordedAudio, type Recorder, type RecorderStarted } from "./recorder";
import { WebRecorder } from "./webRecorder";

let nativeUnavailable: string | null = null;
const accessListeners = new Set<() => void>();

/**
 * Calls `listener` after every successful opening of an input: the web view names its inputs
 * only once access was given, so the input list is worth reading again then.
 */
export function onInputAccess(listener: () => void): () => void {
  accessListeners.add(listener);
  return () => accessListeners.delete(listener);
}

/** Whether native capture is still believed to work (false once it answered it doesn't). */
export function nativeCaptureUsable(): boolean {
  return hasShell() && nativeUnavailable === null;
}

/**
 * Whether `error` from the native service means there is no native capture here; if so, the
 * service is given up for the session and that is logged (the first time only).
 */
export function noteNativeUnavailable(error: unknown): boolean {
  if (!(error instanceof CommandError) || audioInErrorCode(error) !== null) return false;
  if (error.message === ALREADY_RECORDING || error.message === NOT_RECORDING) return false;
  if (nativeUnavailable === null) {
    nativeUnavailable = error.message;
    console.warn(`Native capture unavailable, using the WebView recorder: ${error.message}`);
  }
  return true;
}

/** Forgets what was learnt about native capture (tests). */
export function resetNativeCapture(): void {
  nativeUnavailable = null;
}

export class CaptureRecorder implements Recorder {
  private active: Recorder | null = null;
  private readonly native: Recorder;
  private readonly web: Recorder;

  constructor(channels: 1 | 2, capSeconds: FrameCap, recorders?: { native: Recorder; web: Recorder }) {
    this.native = recorders?.native ?? new NativeRecorder(channels, capSeconds);
    this.web = recorders?.web ?? new WebRecorder(channels, capSeconds);
  }

  async start(...args: Parameters<Recorder["start"]>): Promise<RecorderStarted> {
    if (this.active) throw new Error(ALREADY_RECORDING);
    try {
      const started = await this.startEither(args);
      removeKey(KEYS.micDenied);
      for (const listener of [...accessListeners]) listener();
      return started;
    } catch (error) {
      if (inputErrorKind(error) === "denied") writeKey(KEYS.micDenied, "1");
      throw error;
    }
  }

  private async startEither(args: Parameters<Recorder["start"]>): Promise<RecorderStarted> {
    if (nativeCaptureUsable()) {
      this.active = this.native;
      try {
        return await this.native.start(...args);
      } catch (error) {
        this.active = null;
        if (!noteNativeUnavailable(error)) throw error;
      }
    }
    this.active = this.web;
    try {
      return await this.web.start(...args);
    } catch (error) {
      this.active = null;
      throw error;
    }
  }

  stop(): Promise<RecordedAudio> {
    const active = this.active;
    this.active = null;
    return active ? active.stop() : Promise.reject(new Error(NOT_RECORDING));
  }

  stopKeeping(): Promise<RecordedAudio | KeptAudio> {
    const active = this.active;
    this.active = null;
    if (!active) return Promise.reject(new Error(NOT_RECORDING));
    return active.stopKeeping ? active.stopKeeping() : active.stop();
  }

  teardown(): void {
    this.native.teardown();
    this.web.teardown();
    this.active = null;
  }
}
