import type { Choke, HitEvent } from "./events";
import type { SequencerOutput } from "./sequencer";

// The sequencer's hits as Web Audio nodes: one buffer source and one gain per hit, started on
// the output's clock. A choke holds the gain, ramps it to silence and stops the source there;
// a later choke of the same hit (a hit slotted in before it) replaces the earlier one.

export interface AudioHit {
  readonly source: AudioBufferSourceNode;
  readonly gain: GainNode;
  readonly level: number;
}

export interface WebAudioOutput extends SequencerOutput<AudioHit> {
  /** Stops every hit at once, sounding or not (a transfer needs silence). */
  silenceAll(): void;
}

export function webAudioOutput(
  context: BaseAudioContext,
  destination: () => AudioNode,
  soundFor: (instrument: number, key: string) => AudioBuffer | undefined,
): WebAudioOutput {
  const live = new Set<AudioHit>();
  return {
    start(event: HitEvent) {
      const buffer = soundFor(event.instrument, event.key);
      if (!buffer) return null;
      const source = context.createBufferSource();
      source.buffer = buffer;
      const gain = context.createGain();
      gain.gain.value = event.gain;
      source.connect(gain).connect(destination());
      const hit = { source, gain, level: event.gain };
      live.add(hit);
      source.onended = () => {
        live.delete(hit);
        gain.disconnect();
      };
      source.start(onSampleFrame(event.time, context.sampleRate));
      return hit;
    },
    choke(hit: AudioHit, _event: HitEvent, choke: Choke) {
      const gain = hit.gain.gain;
      gain.cancelScheduledValues(0);
      gain.setValueAtTime(hit.level, choke.fadeStart);
      gain.linearRampToValueAtTime(0, choke.end);
      hit.source.stop(choke.end);
    },
    cancel(hit: AudioHit) {
      hit.source.stop();
    },
    silenceAll() {
      for (const hit of live) hit.source.stop();
    },
  };
}

/**
 * `time` moved to the nearest whole sample frame of the output. The web view plays a buffer that
 * starts between two frames through a linear interpolation, which dulls the highs of a noisy hit:
 * at 120 BPM every other sixteenth falls half a frame off the 44.1 kHz grid, and its hats came
 * out up to 15 dB quieter. Half a frame (11 µs) earlier or later is far below hearing.
 */
export function onSampleFrame(time: number, sampleRate: number): number {
  return Math.round(time * sampleRate) / sampleRate;
}

/** Rendered samples as a buffer the output can play (an empty render becomes one silent sample). */
export function audioBufferOf(context: BaseAudioContext, samples: Float32Array, sampleRate: number): AudioBuffer {
  const buffer = context.createBuffer(1, Math.max(1, samples.length), sampleRate);
  if (samples.length > 0) buffer.copyToChannel(samples as Float32Array<ArrayBuffer>, 0);
  return buffer;
}
