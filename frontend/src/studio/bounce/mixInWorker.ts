import type { BounceAnswer } from "./bounce.worker";
import type { MixRequest } from "./mixBounce";

/**
 * The WAV bytes of `request`'s mix, made in a worker of its own. The hits' samples are handed
 * over rather than copied, so the caller must not use them afterwards.
 */
export function mixInWorker(request: MixRequest): Promise<Uint8Array> {
  const worker = new Worker(new URL("./bounce.worker.ts", import.meta.url), { type: "module" });
  return new Promise<Uint8Array>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<BounceAnswer>) => {
      const answer = event.data;
      if (answer.ok) resolve(answer.wav);
      else reject(new Error(`bounce mix failed: ${answer.error}`));
    };
    worker.onerror = (event) => reject(new Error(`bounce worker failed: ${event.message}`));
    // A fallback sound serves several keys; each buffer may be handed over only once.
    const buffers = new Set([...request.sounds.values()].map((sound) => sound.buffer as ArrayBuffer));
    worker.postMessage(request, [...buffers]);
  }).finally(() => worker.terminate());
}
