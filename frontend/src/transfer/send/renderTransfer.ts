import { invokeBytes } from "../../ipc";
import type { RenderRequest } from "./renderRequest";

// The back end answers a render with the bare PCM: mono little-endian float32, back to back.

/** The samples of a render reply; a reply that does not hold whole floats is an error. */
export function pcmOfReply(command: string, bytes: Uint8Array): Float32Array {
  if (bytes.byteLength % 4 !== 0) throw new Error(`${command}: PCM byte length ${bytes.byteLength} is not a multiple of 4`);
  const samples = new Float32Array(bytes.byteLength / 4);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let i = 0; i < samples.length; i++) samples[i] = view.getFloat32(i * 4, true);
  return samples;
}

export type RenderBytes = (command: string, args: Record<string, unknown>) => Promise<Uint8Array>;

/** Asks the back end for the transfer signal of `request`. */
export async function renderTransfer(request: RenderRequest, render: RenderBytes = invokeBytes): Promise<Float32Array> {
  return pcmOfReply(request.command, await render(request.command, { ...request.args }));
}
