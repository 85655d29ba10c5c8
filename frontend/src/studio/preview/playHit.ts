import { outputContext } from "../../audio/outputContext";
import { masterVolume } from "../../audio/masterVolume";
import { invokeBytes } from "../../ipc";
import type { Params } from "../model/types";

export const HIT_SAMPLE_RATE = 44100;

/** The samples of one hit, rendered by the back end's model of the drum voice. */
export async function renderHit(params: Params, velocity: number): Promise<Float32Array> {
  const bytes = await invokeBytes("po32_synth_hit", { params, velocity, sampleRate: HIT_SAMPLE_RATE });
  // The answer's bytes need not start on a 4-byte boundary of their buffer; copy them so they do.
  return new Float32Array(bytes.slice().buffer);
}

/** Plays `samples` once through the shared volume. Previews do not stop each other. */
export function playSamples(samples: Float32Array): AudioBufferSourceNode {
  const context = outputContext();
  const buffer = context.createBuffer(1, samples.length, HIT_SAMPLE_RATE);
  buffer.copyToChannel(samples as Float32Array<ArrayBuffer>, 0);
  const source = context.createBufferSource();
  source.buffer = buffer;
  source.connect(masterVolume.output(context));
  source.start();
  return source;
}
