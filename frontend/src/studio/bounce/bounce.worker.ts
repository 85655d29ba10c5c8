// Mixes a bounce and writes its WAV away from the page, so a long chain never holds up the window.
import { encodeMonoWav } from "../../audio/wav/monoWav";
import { BOUNCE_SAMPLE_RATE, mixBounce, type MixRequest } from "./mixBounce";

export type BounceAnswer = { readonly ok: true; readonly wav: Uint8Array } | { readonly ok: false; readonly error: string };

interface WorkerScope {
  onmessage: ((event: MessageEvent<MixRequest>) => void) | null;
  postMessage(message: BounceAnswer, transfer?: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = (event) => {
  try {
    const wav = encodeMonoWav(mixBounce(event.data), BOUNCE_SAMPLE_RATE);
    scope.postMessage({ ok: true, wav }, [wav.buffer]);
  } catch (error) {
    scope.postMessage({ ok: false, error: String(error) });
  }
};
