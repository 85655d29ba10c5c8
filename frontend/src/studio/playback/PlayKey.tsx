import { UnstyledButton } from "@mantine/core";
import classes from "../components/pads/faceplate.module.css";
import { usePlayer } from "./usePlayer";

/** The faceplate's play key: starts and stops the sequencer, lit while it plays. */
export function PlayKey() {
  const { player, phase } = usePlayer();
  return (
    <UnstyledButton
      className={classes.key}
      data-lit={phase === "playing" || undefined}
      aria-pressed={phase === "playing"}
      onClick={() => player.toggle()}
      data-testid="key-play"
    >
      <span className={classes.led} />
      play
    </UnstyledButton>
  );
}
