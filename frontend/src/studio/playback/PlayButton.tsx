import { Button, Tooltip } from "@mantine/core";
import { usePlayer } from "./usePlayer";

/** Starts and stops the sequencer (Space does the same); while sounds render it offers to stop. */
export function PlayButton() {
  const { player, phase } = usePlayer();
  const label = phase === "idle" ? "Play" : "Stop";
  return (
    <Tooltip label={`${label} (Space)`}>
      <Button
        variant={phase === "playing" ? "filled" : "light"}
        aria-pressed={phase === "playing"}
        onClick={() => player.toggle()}
        data-testid="studio-play"
        data-phase={phase}
        w={88}
      >
        {phase === "idle" ? "▶ Play" : "■ Stop"}
      </Button>
    </Tooltip>
  );
}
