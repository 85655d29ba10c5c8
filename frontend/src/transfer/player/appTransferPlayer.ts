import { nativeOutputOffered } from "../../shell/platform/audioOut";
import { nativeTransferOutput } from "./nativeTransferOutput";
import { preferredOutput } from "./preferredOutput";
import { TransferPlayer } from "./transferPlayer";
import { webAudioTransferOutput } from "./webAudioTransferOutput";

let player: TransferPlayer | null = null;

/** The app's one transfer player, shared by the Transfer page and the Studio's send buttons. */
export function transferPlayer(): TransferPlayer {
  player ??= new TransferPlayer(preferredOutput(nativeOutputOffered() ? nativeTransferOutput() : null, webAudioTransferOutput()));
  return player;
}
