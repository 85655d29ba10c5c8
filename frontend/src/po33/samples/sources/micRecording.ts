import type { Recorder, RecorderEnd } from "../../../capture";
import { MAX_SOURCE_SECONDS, newSource } from "./importSound";
import type { SlotSource } from "../kit/slot";

// Recording a sound for a slot from the microphone: one mono take of at most two minutes, on a
// recorder capped at two minutes (the page gives it the app's: the shell's capture where it has
// one, else the web view's input).

export const RECORDING_LIMIT_REACHED = "Recording stopped at the 2-minute limit.";

export interface MicTake {
  readonly source: SlotSource;
  /** The take hit the two-minute limit and stopped by itself. */
  readonly limitReached: boolean;
}

export class MicRecording {
  private ended: RecorderEnd | null = null;

  constructor(
    private readonly onEndedByItself: () => void,
    private readonly recorder: Recorder,
  ) {}

  /** Opens input `deviceId` (null: the default) and records; rejects with the input's error. */
  async start(deviceId: string | null, onLevel: (level: number) => void): Promise<void> {
    this.ended = null;
    await this.recorder.start(deviceId, (report) => onLevel(report.levels[0]), (end) => {
      this.ended = end;
      this.onEndedByItself();
    });
  }

  /** Ends the take and gives it as a slot's sound named `name`. */
  async stop(name: string): Promise<MicTake> {
    const { channels, sampleRate } = await this.recorder.stop();
    const frames = Math.min(channels[0].length, Math.floor(MAX_SOURCE_SECONDS * sampleRate));
    return { source: newSource(name, channels[0].slice(0, frames), sampleRate), limitReached: this.ended?.reason === "full" };
  }

  abort(): void {
    this.recorder.teardown();
  }
}
