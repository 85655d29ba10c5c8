import { Button, Group, Modal, Stack, Text } from "@mantine/core";
import { isFinished, phaseText } from "../sampling/countIn";
import type { Sampling } from "../page/samplesModel";

interface Props {
  sampling: Sampling | null;
  onStop(): void;
  onClose(): void;
}

/** The steps of "Sample into PO-33", shown while they run and until closed. */
export function SamplingPanel({ sampling, onStop, onClose }: Props) {
  const finished = sampling ? isFinished(sampling.phase) : true;
  return (
    <Modal opened={sampling !== null} onClose={finished ? onClose : onStop} title="Sample into PO-33" centered closeOnClickOutside={false}>
      {sampling && (
        <Stack gap="md">
          <Text size="lg" fw={600} aria-live="assertive" data-testid="po33-sampling-text">
            {phaseText(sampling.phase, sampling.slot)}
          </Text>
          {sampling.advice && (
            <Text size="sm" data-testid="po33-sampling-advice">
              {sampling.advice}
            </Text>
          )}
          <Group justify="flex-end">
            {finished ? (
              <Button onClick={onClose} data-testid="po33-sampling-close">
                Done
              </Button>
            ) : (
              <Button color="red" onClick={onStop} data-testid="po33-sampling-stop">
                Stop
              </Button>
            )}
          </Group>
        </Stack>
      )}
    </Modal>
  );
}
