import { Button, Group, Stack, Text } from "@mantine/core";
import { useRef } from "react";
import { AppModal } from "../../../shell/frame/AppModal";

/** A question the receive side asks before it drops or replaces something. */
export interface Question {
  readonly title: string;
  readonly body: string;
  readonly confirm: string;
  readonly cancel: string;
  readonly onConfirm: () => void;
}

export function ReceiveQuestion({ question, onClose }: { question: Question | null; onClose: () => void }) {
  // The last question stays in the dialog while it fades out.
  const shown = useRef(question);
  if (question) shown.current = question;
  const asked = shown.current;
  return (
    <AppModal opened={question !== null} onClose={onClose} title={asked?.title}>
      <Stack gap="md" data-testid="receive-question">
        {asked?.body && <Text size="sm">{asked.body}</Text>}
        <Group justify="flex-end" gap="sm">
          <Button variant="default" onClick={onClose} data-testid="receive-question-cancel">
            {asked?.cancel}
          </Button>
          <Button
            color="red"
            onClick={() => {
              onClose();
              question?.onConfirm();
            }}
            data-testid="receive-question-confirm"
          >
            {asked?.confirm}
          </Button>
        </Group>
      </Stack>
    </AppModal>
  );
}
