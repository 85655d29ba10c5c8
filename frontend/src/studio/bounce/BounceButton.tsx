import { Button } from "@mantine/core";
import { useState } from "react";
import { useStudioApp, useStudioState } from "../useStudio";
import { bounce } from "./bounce";

/** The header's bounce: the chain in chain mode, else the current pattern twice. */
export function BounceButton() {
  const { store } = useStudioApp();
  const { state } = useStudioState();
  const [busy, setBusy] = useState(false);
  const label = state.doc.chain.length > 0 ? "Bounce the chain to a WAV" : "Bounce the pattern (x2 loops) to a WAV";
  const run = () => {
    setBusy(true);
    void bounce(store.getState()).finally(() => setBusy(false));
  };
  return (
    <Button variant="default" loading={busy} onClick={run} data-testid="studio-bounce">{label}</Button>
  );
}
