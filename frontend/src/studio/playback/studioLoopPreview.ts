import { isTransferPlaying, onTransferStart } from "../../audio/arbiter";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import { setStatus } from "../../shell/status";
import { currentTempo } from "../actions/patterns";
import { blendAt } from "../preview/blend";
import { playSamples, renderHit } from "../preview/playHit";
import type { StudioApp } from "../studioApp";
import { LoopPreview } from "./loopPreview";
import { studioPlayer } from "./studioPlayer";

// The Studio's loop preview, wired to the app. It goes off whenever something else claims the
// output or the user can no longer hear it: the sequencer starting, a transfer starting, the
// page hidden or left, the audio devices changing.

let current: { readonly app: StudioApp; readonly loop: LoopPreview<AudioBufferSourceNode> } | null = null;

export function studioLoopPreview(app: StudioApp): LoopPreview<AudioBufferSourceNode> {
  if (current?.app !== app) current = { app, loop: createLoop(app) };
  return current.loop;
}

function createLoop(app: StudioApp): LoopPreview<AudioBufferSourceNode> {
  const { store } = app;
  const player = studioPlayer(app);
  // The last render, reused while the sound, morph and velocity stay as they were.
  let last: { params: string; samples: Float32Array } | null = null;

  const loop: LoopPreview<AudioBufferSourceNode> = new LoopPreview({
    now: () => performance.now(),
    setTimer: (run, ms) => {
      const timer = setTimeout(run, ms);
      return () => clearTimeout(timer);
    },
    beatMs: () => 60000 / currentTempo(store.getState()),
    busy: () => player.getSnapshot() === "preparing",
    play: async () => {
      if (isTransferPlaying()) return null;
      const { doc, view } = store.getState();
      const blended = blendAt(doc.kit[view.selected], view.morph);
      const params = JSON.stringify([blended, view.velocity]);
      try {
        if (last?.params !== params) last = { params, samples: await renderHit(blended, view.velocity) };
        const source = playSamples(last.samples);
        source.addEventListener("ended", () => loop.ended(source));
        return source;
      } catch (error) {
        log.error(`[Loop Preview] ${errorText(error)}`);
        setStatus(FRIENDLY_MESSAGES.preview);
        loop.stop();
        return null;
      }
    },
    silence: (source) => source.stop(),
    stopSequencer: () => player.stop(),
  });

  player.subscribe(() => {
    if (player.getSnapshot() !== "idle") loop.stop();
  });
  onTransferStart(() => loop.stop());
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) loop.stop();
  });
  window.addEventListener("pagehide", () => loop.stop());
  navigator.mediaDevices?.addEventListener?.("devicechange", () => loop.stop());
  return loop;
}
