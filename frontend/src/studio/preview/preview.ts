import { isTransferPlaying } from "../../audio/arbiter";
import { FRIENDLY_MESSAGES } from "../../shell/actions/friendlyMessages";
import { ACCENT_VELOCITY } from "../playback/hits";
import type { StudioState } from "../model/types";
import { blendAt } from "./blend";
import { playSamples, renderHit } from "./playHit";

export interface PreviewReporting {
  status: (text: string) => void;
  /** Logs the failure under the action's label and shows the friendly text. */
  fail: (label: string, friendly: string, error: unknown) => void;
}

/**
 * Renders and plays sound `index` (0..15) at the Studio's morph, at the Studio's velocity or at
 * 127 for an accented audition. Nothing starts while a transfer is playing.
 */
export async function previewSound(state: StudioState, index: number, accented: boolean, reporting: PreviewReporting): Promise<void> {
  if (isTransferPlaying()) {
    reporting.status("Stop the transfer to hear previews.");
    return;
  }
  const velocity = accented ? ACCENT_VELOCITY : state.view.velocity;
  try {
    playSamples(await renderHit(blendAt(state.doc.kit[index], state.view.morph), velocity));
  } catch (error) {
    reporting.fail(`Preview sound ${index + 1}`, FRIENDLY_MESSAGES.preview, error);
  }
}
