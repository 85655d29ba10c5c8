import { Alert } from "@mantine/core";
import { useSyncExternalStore } from "react";
import type { AutosaveOff } from "../persistence/sessionKeeper";
import { useStudioApp } from "../useStudio";

const TEXTS: Record<Exclude<AutosaveOff, null>, string> = {
  slow: "This device's storage is too slow to answer, so I'm not saving your Studio as you work. Use Save to Library to keep what you make.",
  unreadable: "I couldn't read or put aside your last Studio session, so I'm not saving over it. Use Save to Library to keep what you make now.",
  failing: "I couldn't save your Studio on this device just now, so your latest changes aren't saved yet. I'll keep trying; use Save to Library to be safe.",
};

/** Says plainly when the Studio is not being saved as the user works. */
export function AutosaveNotice() {
  const { autosave } = useStudioApp();
  const off = useSyncExternalStore((listener) => autosave.onOffChange(listener), () => autosave.getOff());
  if (off === null) return null;
  return (
    <Alert variant="light" color="yellow" title="Not Saving Automatically" data-testid="autosave-off">
      {TEXTS[off]}
    </Alert>
  );
}
