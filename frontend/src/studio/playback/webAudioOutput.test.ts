import { describe, expect, it } from "vitest";
import type { HitEvent } from "./events";
import { webAudioOutput } from "./webAudioOutput";

/** Just enough of an audio context to see when the output starts its sources. */
function fakeContext(sampleRate: number) {
  const starts: number[] = [];
  const node = () => ({ connect: (next: unknown) => next, disconnect: () => {} });
  const context = {
    sampleRate,
    createBufferSource: () => ({ ...node(), buffer: null, onended: null, start: (time: number) => void starts.push(time), stop: () => {} }),
    createGain: () => ({ ...node(), gain: { value: 1 } }),
  };
  return { context: context as unknown as BaseAudioContext, starts };
}

const event = (time: number): HitEvent => ({ lane: 1, instrument: 6, key: "6:0:100", time, gain: 0.7 });

describe("webAudioOutput", () => {
  it.each([
    // [sample rate, hit time, frame it starts on]
    [44100, 0.125, 5513], // 5512.5 frames: a sixteenth at 120 BPM
    [44100, 0.375, 16538], // 16537.5
    [44100, 1.0625, 46856], // 46856.25
    [48000, 0.0625 + 0.5 / 3, 11000], // a fill's hit at 10999.99… frames
  ])("starts a hit on a whole frame at %i Hz (%f s → frame %i)", (rate, time, frame) => {
    const { context, starts } = fakeContext(rate);
    webAudioOutput(context, () => ({}) as AudioNode, () => ({}) as AudioBuffer).start(event(time));
    expect(starts).toHaveLength(1);
    expect(starts[0] * rate).toBeCloseTo(frame, 6);
  });
});
