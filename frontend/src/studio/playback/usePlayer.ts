import { useSyncExternalStore } from "react";
import { useStudioApp } from "../useStudio";
import { playhead, type Playhead } from "./playhead";
import type { PlayerPhase } from "./player";
import { studioPlayer, type StudioPlayer } from "./studioPlayer";

/** The Studio's player and whether it is idle, preparing or playing. */
export function usePlayer(): { player: StudioPlayer; phase: PlayerPhase } {
  const player = studioPlayer(useStudioApp());
  const phase = useSyncExternalStore(player.subscribe, player.getSnapshot);
  return { player, phase };
}

/** Where playback is, repainting at most once an animation frame. */
export function usePlayhead(): Playhead {
  return useSyncExternalStore(playhead.subscribe, playhead.getSnapshot);
}
