import { decodeFramed, invoke, invokeRaw } from "../../ipc";
import { binaryAnswer } from "./binary";
import { toPo33Error } from "./po33Error";
import { followProgress, nextProgressId, PROGRESS_HEADER } from "./progress";
import type { Po33DecodeResult, Po33Inspection, Po33Progress } from "./types";

// The PO-33 commands. Recordings and bodies travel as raw request bodies with their parameters
// in headers; every failure is rethrown as a Po33Error.

export interface DecodeOptions {
  /** Called with the decode's progress, when the back end reports it. */
  readonly onProgress?: (progress: Po33Progress) => void;
}

type DecodeHeader = Omit<Po33DecodeResult, "body">;

async function call<T>(command: string, body: Uint8Array, headers: Record<string, string> = {}): Promise<T> {
  try {
    return await invokeRaw<T>(command, body, headers);
  } catch (error) {
    throw toPo33Error(error);
  }
}

async function decodeCommand(command: string, wav: Uint8Array, headers: Record<string, string>, options?: DecodeOptions): Promise<Po33DecodeResult> {
  const onProgress = options?.onProgress;
  const id = onProgress ? nextProgressId() : null;
  const stop = id && onProgress ? await followProgress(id, onProgress) : () => undefined;
  try {
    const answer = binaryAnswer(command, await call<unknown>(command, wav, id ? { ...headers, [PROGRESS_HEADER]: id } : headers));
    const { header, body } = decodeFramed<DecodeHeader>(command, answer);
    return { ...header, body };
  } catch (error) {
    throw toPo33Error(error);
  } finally {
    stop();
  }
}

/** Decodes a stereo WAV recording of a whole backup (`po33_decode_wav`). */
export function decodeBackupWav(wav: Uint8Array, options?: DecodeOptions): Promise<Po33DecodeResult> {
  return decodeCommand("po33_decode_wav", wav, {}, options);
}

/**
 * Decodes one take and merges it with the kept takes `keptIds` (`po33_decode_take`). A take
 * that did not decode by itself fails with the id the back end keeps it under.
 */
export function decodeTake(wav: Uint8Array, keptIds: number[], options?: DecodeOptions): Promise<Po33DecodeResult> {
  const headers: Record<string, string> = keptIds.length > 0 ? { "po33-takes": keptIds.join(",") } : {};
  return decodeCommand("po33_decode_take", wav, headers, options);
}

/** Lets the back end forget takes; a failure changes nothing the page relies on, so it is ignored. */
export async function discardTakes(ids: number[]): Promise<void> {
  if (ids.length === 0) return;
  await invoke("po33_discard_takes", { ids }).catch(() => undefined);
}

/** What a raw backup body holds (`po33_inspect`). */
export function inspectBody(body: Uint8Array): Promise<Po33Inspection> {
  return call<Po33Inspection>("po33_inspect", body);
}

/** Sound `index` of `body` as a WAV at the provisional rate (`po33_export_sound`). */
export async function exportSound(body: Uint8Array, index: number): Promise<Uint8Array> {
  return binaryAnswer("po33_export_sound", await call<unknown>("po33_export_sound", body, { "po33-selector": String(index) }));
}

/** The bytes of pattern (kind 0) or sound (kind 1) `index` of `body` (`po33_object_bytes`). */
export async function objectBytes(body: Uint8Array, kind: 0 | 1, index: number): Promise<Uint8Array> {
  const headers = { "po33-kind": String(kind), "po33-selector": String(index) };
  return binaryAnswer("po33_object_bytes", await call<unknown>("po33_object_bytes", body, headers));
}
