import { CommandError, invokeRaw } from "../../ipc";
import { log } from "../../shell/log";
import { keptTakeRef } from "../../shell/platform/audioIn";
import type { DecodedRecording, TakesDecode } from "./decodedTypes";
import { isShellTake, takeSamples, type MonoTake, type ShellTake } from "./monoTake";

// The back end reads PO-32 recordings. A take the shell recorded itself is named by reference
// and never travels; other samples go as raw little-endian float32 bodies with the rate in a
// header (a JSON array of two million numbers would take many times longer).

const NO_BODY = new Uint8Array(0);
const shellRef = (take: ShellTake) => keptTakeRef(take.kept.takeId, take.kept.range);

/** The reading of a recording in which nothing read: no sound, no pattern, no state. */
export const NOTHING_READ: DecodedRecording = Object.freeze({ patches: [], patterns: [], state: null, done: false, recovery: null });

// The single-take decoder gives up with a status error when it finds no transfer at all (a
// silent or unrelated recording). That is the "holds no data" case, not a broken decoder.
const NO_TRANSFER = /^decode_f32 failed \(status -?\d+\)$/;

function bytesOf(samples: Float32Array): Uint8Array {
  return new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
}

/**
 * Reads one take with `po32_decode_transfer`. A recording with no transfer in it resolves with
 * NOTHING_READ (the reason logged under `label`); other failures reject.
 */
export async function decodeTransfer(take: MonoTake, label: string): Promise<DecodedRecording> {
  try {
    return await (isShellTake(take)
      ? invokeRaw<DecodedRecording>("po32_decode_transfer", NO_BODY, { "audio-take": shellRef(take) })
      : invokeRaw<DecodedRecording>("po32_decode_transfer", bytesOf(take.samples), { sampleRate: String(take.sampleRate) }));
  } catch (error) {
    if (error instanceof CommandError && error.failure.kind === "plain" && NO_TRANSFER.test(error.failure.message)) {
      log.warn(`[${label}] no transfer in the recording: ${error.failure.message}`);
      return NOTHING_READ;
    }
    throw error;
  }
}

/** The takes back to back in one body, with each take's length and rate in the headers. */
function takesBody(takes: readonly { readonly samples: Float32Array; readonly sampleRate: number }[]): { body: Uint8Array; headers: Record<string, string> } {
  const total = takes.reduce((sum, take) => sum + take.samples.length, 0);
  const samples = new Float32Array(total);
  let at = 0;
  for (const take of takes) {
    samples.set(take.samples, at);
    at += take.samples.length;
  }
  return {
    body: bytesOf(samples),
    headers: {
      "take-lengths": takes.map((take) => take.samples.length).join(","),
      sampleRate: takes.map((take) => take.sampleRate).join(","),
    },
  };
}

/**
 * Merges several takes of one backup with `po32_decode_takes`. Takes the shell keeps go by
 * reference; when a take from a file is among them, every take goes in the body.
 */
export async function decodeTakes(takes: readonly MonoTake[]): Promise<TakesDecode> {
  if (takes.every(isShellTake)) return invokeRaw<TakesDecode>("po32_decode_takes", NO_BODY, { "audio-takes": takes.map(shellRef).join(",") });
  const inPage = await Promise.all(takes.map(async (take) => ({ samples: await takeSamples(take), sampleRate: take.sampleRate })));
  const { body, headers } = takesBody(inPage);
  return invokeRaw<TakesDecode>("po32_decode_takes", body, headers);
}
