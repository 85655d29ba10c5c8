import { describe, expect, it } from "vitest";
import type { NativePlayEnded } from "../../shell/platform/audioOut";
import { nativeTransferOutput, type NativeOutputDeps } from "./nativeTransferOutput";

function shell() {
  let emit: (ended: NativePlayEnded) => void = () => undefined;
  let nextId = 7;
  const stopped: number[] = [];
  const deps: NativeOutputDeps = {
    play: async () => ({ playId: nextId++, seconds: 12 }),
    position: async (playId) => ({ seconds: playId === 7 ? 3.5 : 0, playing: true }),
    stop: async (playId) => void stopped.push(playId),
    onEnded: async (handler) => {
      emit = handler;
      return () => undefined;
    },
  };
  return { deps, stopped, emit: (ended: NativePlayEnded) => emit(ended) };
}

describe("nativeTransferOutput", () => {
  it("follows its own play's position and end, not another's", async () => {
    const s = shell();
    const sounding = await nativeTransferOutput(s.deps).play(new Float32Array(4), 44100);
    expect(await sounding.position()).toBe(3.5);
    s.emit({ playId: 99, reason: "done" });
    s.emit({ playId: 7, reason: "failed", message: "sink lost" });
    expect(await sounding.ended).toEqual({ reason: "failed", message: "sink lost" });
  });

  it("keeps an end that arrives before the play call answers", async () => {
    const s = shell();
    const play = s.deps.play;
    s.deps.play = async (...args) => {
      const answer = await play(...args);
      s.emit({ playId: answer.playId, reason: "done" });
      return answer;
    };
    const sounding = await nativeTransferOutput(s.deps).play(new Float32Array(4), 44100);
    expect(await sounding.ended).toEqual({ reason: "done" });
  });

  it("hands the shell mono as one channel and a backup's interleaved stereo as two", async () => {
    const s = shell();
    const asked: number[] = [];
    const play = s.deps.play;
    s.deps.play = async (samples, rate, channels) => {
      asked.push(channels);
      return play(samples, rate, channels);
    };
    const output = nativeTransferOutput(s.deps);
    await output.play(new Float32Array(4), 44100);
    await output.play(new Float32Array(4), 48000, 2);
    expect(asked).toEqual([1, 2]);
  });

  it("stops by play id", async () => {
    const s = shell();
    const output = nativeTransferOutput(s.deps);
    await output.play(new Float32Array(4), 44100);
    const second = await output.play(new Float32Array(4), 44100);
    second.stop();
    await Promise.resolve();
    expect(s.stopped).toEqual([8]);
  });
});
