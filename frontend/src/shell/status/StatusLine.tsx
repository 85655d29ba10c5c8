import { Text } from "@mantine/core";
import { useSyncExternalStore } from "react";
import { statusLine } from "./statusLine";

/** The status line, announced politely to screen readers as it changes. */
export function StatusLine() {
  const text = useSyncExternalStore(statusLine.subscribe, statusLine.getSnapshot);
  return (
    <Text size="sm" c="dimmed" role="status" aria-live="polite" data-testid="status-line">
      {text}
    </Text>
  );
}
