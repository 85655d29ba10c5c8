// The one audio context of the interface's playback. It is made on first use and resumed on
// the user's first gesture, because the web view keeps audio suspended until then.

import { keepOutputAwake } from "./outputKeepAlive";

let context: AudioContext | null = null;

/** The shared output context (made on first call). */
export function outputContext(): AudioContext {
  if (!context) context = new AudioContext();
  return context;
}

/**
 * Resumes the shared output and keeps it a continuous stream from then on, so that the first
 * preview, audition or Play starts without the engine's wake-up delay and no sound after a rest
 * loses its start. Failures are logged only.
 */
export async function unlockAudio(): Promise<void> {
  try {
    const ctx = outputContext();
    await ctx.resume();
    keepOutputAwake(ctx);
  } catch (error) {
    console.warn("Audio unlock failed:", error);
  }
}

/**
 * Makes the shared output soon after start-up, while nothing else happens: building the audio
 * engine takes a few hundred milliseconds, which would otherwise delay the first sound the user
 * asks for. It stays suspended until the first gesture resumes it.
 */
export function prepareAudioOutput(delayMs = 500): void {
  setTimeout(() => {
    try {
      outputContext();
    } catch (error) {
      console.warn("Audio output could not be prepared:", error);
    }
  }, delayMs);
}

/** Unlocks audio on the first click or key press anywhere (once). */
export function unlockAudioOnFirstGesture(target: EventTarget = document): void {
  const handler = () => {
    target.removeEventListener("pointerdown", handler, true);
    target.removeEventListener("keydown", handler, true);
    void unlockAudio();
  };
  target.addEventListener("pointerdown", handler, true);
  target.addEventListener("keydown", handler, true);
}
