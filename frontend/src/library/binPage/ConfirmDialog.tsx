import { Button, Group, Stack, Text } from "@mantine/core";
import { useRef, useState } from "react";
import { AppModal } from "../../shell/frame/AppModal";

/** A question before something that cannot be undone. */
export interface Confirmation {
  title: string;
  lines: string[];
  confirmLabel: string;
  run: () => Promise<void>;
}

export function ConfirmDialog({ confirmation, onClose }: { confirmation: Confirmation | null; onClose: () => void }) {
  const [running, setRunning] = useState(false);
  // The last question stays in the dialog while it fades out.
  const shown = useRef(confirmation);
  if (confirmation) shown.current = confirmation;
  const question = shown.current;
  const confirm = async () => {
    if (!confirmation) return;
    setRunning(true);
    try {
      await confirmation.run();
    } finally {
      setRunning(false);
      onClose();
    }
  };
  return (
    <AppModal opened={confirmation !== null} onClose={onClose} title={question?.title}>
      <Stack gap="md" data-testid="bin-confirm">
        {question?.lines.map((line) => (
          <Text key={line} size="sm" data-testid="bin-confirm-text">
            {line}
          </Text>
        ))}
        <Group justify="flex-end" gap="sm">
          <Button variant="default" onClick={onClose} disabled={running} data-testid="bin-confirm-cancel">
            Cancel
          </Button>
          <Button color="red" loading={running} onClick={() => void confirm()} data-testid="bin-confirm-ok">
            {question?.confirmLabel}
          </Button>
        </Group>
      </Stack>
    </AppModal>
  );
}
