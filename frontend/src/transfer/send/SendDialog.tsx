import { Alert, Badge, Button, Group, List, Stack, Text, Title } from "@mantine/core";
import { useSyncExternalStore } from "react";
import { AppModal } from "../../shell/frame/AppModal";
import { DevicePicture } from "./DevicePicture";
import { exportTransferWav } from "./exportWav";
import type { SendState, SendStore } from "./sendStore";
import { checkText, DEVICE, kindTitle, mmss } from "./sendTexts";

interface Props {
  store: SendStore;
}

/** The send dialog: what to do on the device, the transfer as it plays, and how it ended. */
export function SendDialog({ store }: Props) {
  const state = useSyncExternalStore(store.subscribe, store.getSnapshot);
  return (
    <AppModal opened={state.open} onClose={() => store.close()} title={`Send to ${DEVICE}`} size="lg">
      <Stack gap="md" data-testid="send-dialog" data-phase={state.phase}>
        <PhaseBody state={state} store={store} />
      </Stack>
    </AppModal>
  );
}

function PhaseBody({ state, store }: { state: SendState; store: SendStore }) {
  const total = store.total;
  const kind = state.kind;
  const exportButton = (
    <Button variant="default" disabled={!state.pcm} onClick={() => void exportTransferWav(() => store.exportable())} data-testid="send-export-wav">
      Export WAV
    </Button>
  );
  switch (state.phase) {
    case "ready":
      return (
        <>
          <div>
            <Title order={4}>Put the {DEVICE} in Receive Mode</Title>
            <Text size="sm">Press acc + sound on the {DEVICE}, then press Play Transfer.</Text>
          </div>
          <Alert color="yellow" variant="light" title="Loud Audio" data-testid="send-loud-warning">
            Transfer audio is a loud, harsh modem sound. Take headphones off before you play it.
          </Alert>
          <List size="sm" spacing={4}>
            <List.Item>Hold it close to the speaker with the volume well up, or run a cable into its line in.</List.Item>
            <List.Item>Turn off any EQ or effects.</List.Item>
          </List>
          <Notes notes={state.notes} />
          <Group justify="space-between" align="center">
            <Text size="sm" c="dimmed" data-testid="send-length">{state.pcm ? `Takes about ${mmss(total)}` : "Preparing"}</Text>
            <Group gap="xs">
              {exportButton}
              <Button disabled={!state.pcm} onClick={() => void store.play()} data-testid="send-play">Play Transfer</Button>
            </Group>
          </Group>
        </>
      );
    case "sending":
      return (
        <>
          <div>
            <Title order={4} data-testid="send-sending-title">Sending · {mmss(state.elapsed)}</Title>
            <Text size="sm">Sending the {kind}</Text>
            <Text size="sm" c="dimmed">Keep the {DEVICE} where it is until the sound stops.</Text>
          </div>
          <Progress state={state} total={total} />
          <Text size="xs" c="dimmed">
            Each key is a sixteenth of the send. If the sound cuts out, the {DEVICE} can end up with only part of the {kind}.
          </Text>
          <Group justify="flex-end">
            <Button color="red" onClick={() => store.stop()} data-testid="send-stop">Stop</Button>
          </Group>
        </>
      );
    case "done":
      return (
        <>
          <Group justify="space-between" align="flex-start">
            <div>
              <Title order={4}>{kindTitle(kind)} Sent</Title>
              <Text size="sm">Played in full.</Text>
            </div>
            <Badge color="green" variant="light" data-testid="send-played-in-full">Played in Full</Badge>
          </Group>
          <DevicePicture pcm={state.pcm} elapsed={total} total={total} complete />
          <Text size="sm" data-testid="send-check">{checkText(kind)}</Text>
          <Text size="xs" c="dimmed">The {DEVICE} doesn't send anything back, so the app can't check what arrived.</Text>
          <Group justify="flex-end" gap="xs">
            {exportButton}
            <Button variant="default" onClick={() => void store.play()} data-testid="send-play-again">Play Again</Button>
            <Button onClick={() => store.close()} data-testid="send-close">Done</Button>
          </Group>
        </>
      );
    case "stopped":
      return (
        <>
          <div>
            <Title order={4}>Transfer Stopped</Title>
            <Text size="sm">The {DEVICE} may have only part of the {kind}. Play it again from the start to send all of it.</Text>
          </div>
          <DevicePicture pcm={state.pcm} elapsed={state.elapsed} total={total} />
          <Text size="sm" fw={600} data-testid="send-stopped-at">Stopped at {mmss(state.elapsed)}.</Text>
          <Text size="sm" c="dimmed">Press acc + sound on the {DEVICE} again before you play it.</Text>
          <Group justify="flex-end" gap="xs">
            {exportButton}
            <Button onClick={() => void store.play()} data-testid="send-play-again">Play Again</Button>
          </Group>
        </>
      );
    case "failed":
      return (
        <>
          <Title order={4}>Couldn't Send the {kindTitle(kind)}</Title>
          <Alert color="red" variant="light" data-testid="send-error">{state.error}</Alert>
          <Group justify="flex-end" gap="xs">
            <Button variant="default" onClick={() => store.close()}>Close</Button>
            <Button onClick={() => store.retry()} data-testid="send-try-again">Try Again</Button>
          </Group>
        </>
      );
  }
}

function Progress({ state, total }: { state: SendState; total: number }) {
  return (
    <Stack gap="xs" aria-label="Sending. Each key is a sixteenth of the send." role="group">
      <DevicePicture pcm={state.pcm} elapsed={state.elapsed} total={total} />
      <Group justify="space-between">
        <Text size="sm" data-testid="send-elapsed">Sent {mmss(state.elapsed)}</Text>
        <Text size="sm" c="dimmed" data-testid="send-total">Of {mmss(total)}</Text>
      </Group>
    </Stack>
  );
}

function Notes({ notes }: { notes: readonly string[] }) {
  if (notes.length === 0) return null;
  return (
    <Stack gap={4} data-testid="send-notes">
      {notes.map((note) => (
        <Alert key={note} color="blue" variant="light">{note}</Alert>
      ))}
    </Stack>
  );
}
