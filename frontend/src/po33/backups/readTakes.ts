import { Po33Error, toPo33Error, type DecodeOptions, type Po33DecodeResult } from "../shared";
import type { HeldTake } from "./backupsState";

// Reading takes with the back end: every kept take it doesn't know (after a restart, or after it
// let one go) is read in again to get its id, then the newest is read with the ids of the others
// so that the back end merges them.

export interface TakeReader {
  decodeTake(wav: Uint8Array, keptIds: number[], options?: DecodeOptions): Promise<Po33DecodeResult>;
}

export type ReadStep = (index: number, count: number) => DecodeOptions | undefined;

export type TakesReading =
  | { readonly kind: "result"; readonly result: Po33DecodeResult; readonly takes: readonly HeldTake[]; readonly readAt: number }
  | { readonly kind: "error"; readonly error: Po33Error; readonly takes: readonly HeldTake[] };

async function readOnce(reader: TakeReader, takes: readonly HeldTake[], step: ReadStep): Promise<TakesReading> {
  const held = [...takes];
  const ids: number[] = [];
  for (let i = 0; i < held.length; i++) {
    const take = held[i];
    const last = i === held.length - 1;
    if (take.id !== null && !last) {
      ids.push(take.id);
      continue;
    }
    try {
      const result = await reader.decodeTake(take.wav, [...ids], step(i, held.length));
      // A merge names the take it just kept last among the takes it used.
      const newId = result.merge?.takes[result.merge.takes.length - 1];
      if (newId !== undefined) held[i] = { ...take, id: newId };
      return { kind: "result", result, takes: held.slice(0, i + 1), readAt: i };
    } catch (caught) {
      const error = toPo33Error(caught);
      if (error.take !== undefined) held[i] = { ...take, id: error.take };
      if (last || error.code === "take-missing") return { kind: "error", error, takes: held };
      // An earlier take the back end won't keep can't take part in a merge.
      if (error.take === undefined) return { kind: "error", error, takes: held.slice(0, i + 1) };
      ids.push(error.take);
    }
  }
  return { kind: "error", error: new Po33Error("internal", "no takes to read"), takes: held };
}

/**
 * Reads `takes` (the newest last) so that the newest is merged with the others. When the back end
 * no longer holds a take it was told of, every take is read in again, once.
 */
export async function readTakes(reader: TakeReader, takes: readonly HeldTake[], step: ReadStep): Promise<TakesReading> {
  const first = await readOnce(reader, takes, step);
  if (first.kind !== "error" || first.error.code !== "take-missing") return first;
  return readOnce(
    reader,
    takes.map((take) => ({ ...take, id: null })),
    step,
  );
}
