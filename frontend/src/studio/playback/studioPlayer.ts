import { isTransferPlaying, onTransferStart, stopTransfer } from "../../audio/arbiter";
import { masterVolume } from "../../audio/masterVolume";
import { outputContext } from "../../audio/outputContext";
import { keepOutputAwake } from "../../audio/outputKeepAlive";
import { hasShell } from "../../ipc";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import { clearStatus, setStatus, statusLine } from "../../shell/status";
import { setPatternNumber } from "../actions/view";
import { momentaryLaneMute, momentarySolo } from "../components/pads/momentaryHolds";
import { HIT_SAMPLE_RATE, renderHit } from "../preview/playHit";
import type { StudioApp } from "../studioApp";
import { HitCache } from "./hitCache";
import { playMaterial } from "./material";
import { playhead, PlayheadFeed, type Playhead } from "./playhead";
import { Player } from "./player";
import { workerTicker } from "./ticker";
import { audioBufferOf, webAudioOutput, type AudioHit, type WebAudioOutput } from "./webAudioOutput";

// The Studio's one player, wired to the app: the shared output and volume, the back end's
// renders, the status line, the transfer arbiter and the playhead. In chain mode the edited
// pattern follows the one playing until the user picks a pattern by hand.

export type StudioPlayer = Player<AudioBuffer, AudioHit>;

let current: { readonly app: StudioApp; readonly player: StudioPlayer } | null = null;

/** The player of `app`, made on first use. */
export function studioPlayer(app: StudioApp): StudioPlayer {
  if (current?.app !== app) current = { app, player: createPlayer(app) };
  return current.player;
}

/** Hands a chain edit's index mapping to the player, if there is one. */
export function chainMapped(mapping: readonly (number | null)[]): void {
  current?.player.chainMapped(mapping);
}

function createPlayer(app: StudioApp): StudioPlayer {
  const { store } = app;
  const cache = new HitCache<AudioBuffer>({
    render: renderHit,
    keep: (samples) => audioBufferOf(outputContext(), samples, HIT_SAMPLE_RATE),
    onBackgroundFailure: (error) => log.error(`[Render voices] ${errorText(error)}`),
  });
  // The audio context is made on first use, never merely because the Studio opened.
  let audio: WebAudioOutput | null = null;
  const output = () => (audio ??= webAudioOutput(outputContext(), () => masterVolume.output(outputContext()), (i, key) => cache.soundFor(i, key)));
  const clock = () => outputContext().currentTime;

  let following = false;
  let followed = 0;
  const follow = (shown: Playhead) => {
    if (!following || shown.chainIndex < 0 || shown.patternNumber === store.getState().view.patternNumber) return;
    followed = shown.patternNumber;
    store.dispatch(setPatternNumber, followed);
  };
  const feed = new PlayheadFeed(playhead, clock, follow);

  const player: StudioPlayer = new Player({
    clock,
    wake: () => {
      keepOutputAwake(outputContext());
      return outputContext().resume();
    },
    cache,
    output: {
      start: (event) => output().start(event),
      choke: (hit, event, choke) => output().choke(hit, event, choke),
      cancel: (hit) => output().cancel(hit),
      silenceAll: () => audio?.silenceAll(),
    },
    ticker: workerTicker(),
    material: (alone) => playMaterial(store.getState(), { heldSolos: momentarySolo.getSnapshot(), heldLaneMutes: momentaryLaneMute.getSnapshot() }, alone),
    kit: () => store.getState().doc.kit,
    onStep: (notice) => feed.push(notice),
    status: {
      show: setStatus,
      clear: (text) => {
        if (statusLine.getSnapshot() === text) clearStatus();
      },
    },
    failed: (error) => {
      log.error(`[Play] ${errorText(error)}`);
      setStatus(hasShell() ? FRIENDLY_MESSAGES.play : FRIENDLY_MESSAGES.playInBrowser);
    },
    transfer: { isPlaying: isTransferPlaying, stop: stopTransfer },
  });

  player.subscribe(() => {
    if (player.getSnapshot() !== "playing") return;
    following = true;
    followed = store.getState().view.patternNumber;
  });
  store.onChange((state) => {
    if (following && state.view.patternNumber !== followed) following = false;
    player.materialChanged();
  });
  momentarySolo.subscribe(() => player.materialChanged());
  momentaryLaneMute.subscribe(() => player.materialChanged());
  onTransferStart(() => player.stop({ silence: true }));
  window.addEventListener("pagehide", () => player.stop());
  return player;
}
