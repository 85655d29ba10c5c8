import type { Po33Joined } from "../shared";
import { joinedRecording } from "./joinedRecording";
import type { JoinAnswer, JoinMessage } from "./joinedRecording.worker";

/**
 * `joinedRecording` in a worker of its own, so the window stays responsive while a long stretch
 * is turned. The takes' bytes are copied to the worker (the page keeps its own for saving);
 * where there are no workers (tests), the join runs here.
 */
export function joinedRecordingInWorker(segments: readonly Po33Joined[], takes: ReadonlyMap<number, Uint8Array>): Promise<Uint8Array | null> {
  if (typeof Worker === "undefined") return Promise.resolve(joinedRecording(segments, takes));
  const worker = new Worker(new URL("./joinedRecording.worker.ts", import.meta.url), { type: "module" });
  return new Promise<Uint8Array | null>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<JoinAnswer>) => {
      const answer = event.data;
      if (answer.ok) resolve(answer.wav);
      else reject(new Error(`joining the takes failed: ${answer.error}`));
    };
    worker.onerror = (event) => reject(new Error(`the join worker failed: ${event.message}`));
    const message: JoinMessage = { segments, takes: [...takes] };
    worker.postMessage(message);
  }).finally(() => worker.terminate());
}
