import { Alert } from "@mantine/core";
import { useState } from "react";
import { readKey, writeKey } from "../../shell/prefs/storage";

const DISMISSED_KEY = "po-ps:fidelity-banner-dismissed";

/** The note that previews are an approximation; closed for good once dismissed. */
export function FidelityNote() {
  const [dismissed, setDismissed] = useState(() => readKey(DISMISSED_KEY) === "1");
  if (dismissed) return null;
  return (
    <Alert
      variant="light"
      color="blue"
      withCloseButton
      closeButtonLabel="Dismiss"
      onClose={() => {
        writeKey(DISMISSED_KEY, "1");
        setDismissed(true);
      }}
      data-testid="fidelity-note"
    >
      What you hear here is my model of the PO-32's voice, so it's close but not exact. Once you send a sound, your PO-32 plays it with its own engine.
    </Alert>
  );
}
