import { hasShell } from "../../ipc";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { notify } from "../../shell/actions/notify";
import { errorText } from "../../shell/actions/runAction";
import { UserFacingError } from "../../shell/actions/userFacingError";
import { saveFile, saveStream, type SaveResult } from "../../shell/files/saveFile";
import { isTouchPlatform, platformName } from "../../shell/platform/appInfo";
import { CANCELLED, runLabelled, showStickyToast, type Cancelled } from "../../shell/status";
import type { StudioState } from "../model/types";
import { HitCache, type RenderHit } from "../playback/hitCache";
import { playMaterial } from "../playback/material";
import { renderHit } from "../preview/playHit";
import { bouncePatterns, bouncePlan } from "./bouncePlan";
import type { MixRequest } from "./mixBounce";
import { mixInWorker } from "./mixInWorker";

// Bouncing the chain, or the current pattern twice, to "po32-bounce.wav": the hits are rendered
// as the player renders them (at the Studio morph and velocity; mutes and solos count, held pads
// don't), mixed in a worker, and saved. A hit that fails to render fails the whole bounce: a file
// with silent gaps would pass for a faithful one.

export const BOUNCE_FILE = "po32-bounce.wav";

export interface BounceDeps {
  readonly render: RenderHit;
  /** The WAV bytes of a mix. */
  readonly mix: (request: MixRequest) => Promise<Uint8Array>;
  readonly save: (name: string, bytes: Uint8Array) => Promise<SaveResult>;
}

/** How much of the file one write carries: a single write of a long bounce holds up the page. */
const SAVE_PIECE_BYTES = 1_000_000;

async function* piecesOf(bytes: Uint8Array): AsyncIterable<Uint8Array> {
  for (let at = 0; at < bytes.length; at += SAVE_PIECE_BYTES) yield bytes.subarray(at, at + SAVE_PIECE_BYTES);
}

/** Saves the WAV, into the desktop's Downloads in pieces, elsewhere as any file is saved. */
async function saveWav(name: string, bytes: Uint8Array): Promise<SaveResult> {
  if (hasShell() && !isTouchPlatform(await platformName())) return saveStream(name, piecesOf(bytes));
  return saveFile(name, bytes);
}

const APP_BOUNCE: BounceDeps = { render: renderHit, mix: mixInWorker, save: saveWav };

/** Renders, mixes and saves the bounce of `state`; resolves with the file's path. */
export async function bounceToWav(state: StudioState, deps: BounceDeps): Promise<string | Cancelled> {
  const material = playMaterial(state);
  const plan = bouncePlan(bouncePatterns(material), material);
  const cache = new HitCache<Float32Array>({ render: deps.render, keep: (samples) => samples, onBackgroundFailure: () => undefined });
  const errors = await cache.prepare(plan.hits, state.doc.kit);
  if (errors.length > 0) throw new Error(`${errors.length} of ${plan.hits.length} hits didn't render: ${errorText(errors[0])}`);

  const sounds = new Map<string, Float32Array>();
  for (const { instrument, key } of plan.events) {
    const sound = cache.soundFor(instrument, key);
    if (sound) sounds.set(key, sound);
  }
  const events = plan.events.map(({ key, time, gain, choke }) => ({ key, time, gain, choke }));
  const wav = await deps.mix({ events, sounds, seconds: plan.seconds });
  const saved = await deps.save(BOUNCE_FILE, wav);
  return saved.saved ? saved.path : CANCELLED;
}

/** The labelled "Bounce" action: a failure is also shown in a toast that waits to be closed. */
export async function bounce(state: StudioState, deps: BounceDeps = APP_BOUNCE): Promise<void> {
  let failure: unknown = null;
  const path = await runLabelled("Bounce", FRIENDLY_MESSAGES.saveWav, () =>
    bounceToWav(state, deps).catch((error: unknown) => {
      failure = error;
      throw error;
    }),
  );
  if (failure !== null) {
    showStickyToast({ title: "Bounce", message: failure instanceof UserFacingError ? failure.message : FRIENDLY_MESSAGES.saveWav, color: "red" });
  } else if (path) {
    notify("Saved", `Saved ${path}.`, "green");
  }
}
