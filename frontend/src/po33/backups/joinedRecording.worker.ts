// Builds a joined recording away from the page: turning a long stretch's carrier takes seconds.
import type { Po33Joined } from "../shared/types";
import { joinedRecording } from "./joinedRecording";

export interface JoinMessage {
  readonly segments: readonly Po33Joined[];
  readonly takes: readonly (readonly [number, Uint8Array])[];
}

export type JoinAnswer = { readonly ok: true; readonly wav: Uint8Array | null } | { readonly ok: false; readonly error: string };

interface WorkerScope {
  onmessage: ((event: MessageEvent<JoinMessage>) => void) | null;
  postMessage(message: JoinAnswer, transfer?: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = (event) => {
  try {
    const wav = joinedRecording(event.data.segments, new Map(event.data.takes));
    scope.postMessage({ ok: true, wav }, wav ? [wav.buffer] : []);
  } catch (error) {
    scope.postMessage({ ok: false, error: String(error) });
  }
};
