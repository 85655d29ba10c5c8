import { isTransferPlaying, onTransferStart } from "../../audio/arbiter";
import { masterVolume } from "../../audio/masterVolume";
import { outputContext } from "../../audio/outputContext";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { setStatus } from "../../shell/status";
import { blendAt } from "../../studio/preview/blend";
import { HIT_SAMPLE_RATE, renderHit } from "../../studio/preview/playHit";
import { studioEvents } from "../../studio/studioActions";
import { studioReady } from "../../studio/studioApp";
import { storedItem } from "./itemActions";
import { AUDITION_FADE_SECONDS, AUDITION_STEP_SECONDS, cutWithFade } from "./auditionCut";
import { itemSounds } from "./itemSounds";
import { runReported } from "./reporting";

// Auditions on the Library page: a sound plays its hit at its morph; a kit or a backup plays its
// 16 sounds in order, each cut to 330 ms, at the Studio's velocity and through the shared volume.
// One audition plays at a time; a transfer stops it, as it stops every other sound of the app.

/** A short margin so the first hit is scheduled ahead of the audio clock, not behind it. */
const START_AHEAD_SECONDS = 0.05;

type Listener = () => void;

let playingId: string | null = null;
let sources: AudioBufferSourceNode[] = [];
let generation = 0;
const listeners = new Set<Listener>();

function setPlaying(id: string | null): void {
  playingId = id;
  for (const listener of listeners) listener();
}

/** The item whose audition is playing, or null. */
export function auditionPlaying(): string | null {
  return playingId;
}

export function onAuditionChange(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** "Stop Audition": silences at once whatever is playing or still being prepared. */
export function stopAudition(): void {
  generation++;
  for (const source of sources) {
    source.onended = null;
    try {
      source.stop();
    } catch {
      /* not started yet, or already ended */
    }
  }
  sources = [];
  if (playingId !== null) setPlaying(null);
}

onTransferStart(stopAudition);

function schedule(hits: Float32Array[], id: string): void {
  const context = outputContext();
  const start = context.currentTime + START_AHEAD_SECONDS;
  sources = hits.map((samples, i) => {
    const buffer = context.createBuffer(1, samples.length, HIT_SAMPLE_RATE);
    buffer.copyToChannel(samples as Float32Array<ArrayBuffer>, 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(masterVolume.output(context));
    source.start(start + i * AUDITION_STEP_SECONDS);
    return source;
  });
  const last = sources[sources.length - 1];
  last.onended = () => {
    if (playingId === id) {
      sources = [];
      setPlaying(null);
    }
  };
}

/** Plays item `id`: its one sound, or its 16 sounds cut short one after another. */
export async function auditionItem(id: string): Promise<void> {
  stopAudition();
  if (isTransferPlaying()) {
    setStatus("Stop the transfer to hear previews.");
    return;
  }
  const mine = generation;
  setPlaying(id);
  await runReported("Audition", FRIENDLY_MESSAGES.preview, async () => {
    const [item, app] = await Promise.all([storedItem(id), studioReady(studioEvents)]);
    const velocity = app.store.getState().view.velocity;
    const sounds = itemSounds(item);
    const rendered = await Promise.all(sounds.map(({ sound, morph }) => renderHit(blendAt(sound, morph), velocity)));
    if (mine !== generation) return;
    const hits = sounds.length > 1 ? rendered.map((hit) => cutWithFade(hit, HIT_SAMPLE_RATE, AUDITION_STEP_SECONDS, AUDITION_FADE_SECONDS)) : rendered;
    schedule(hits, id);
  });
  if (mine === generation && sources.length === 0) setPlaying(null);
}
