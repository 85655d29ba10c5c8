import { Button, Tooltip } from "@mantine/core";
import { useSyncExternalStore } from "react";
import { useStudioApp } from "../useStudio";
import { studioLoopPreview } from "./studioLoopPreview";

/** Plays the edited sound on every beat while it is on. */
export function LoopPreviewButton() {
  const loop = studioLoopPreview(useStudioApp());
  const on = useSyncExternalStore(loop.subscribe, loop.getSnapshot);
  return (
    <Tooltip label="Hear the edited sound on every beat while you change it">
      <Button variant={on ? "filled" : "default"} aria-pressed={on} onClick={() => loop.toggle()} data-testid="loop-preview">
        Loop Preview
      </Button>
    </Tooltip>
  );
}
