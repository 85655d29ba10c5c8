import { Button, Card, Group, Stack, Text, Title } from "@mantine/core";
import { useMemo } from "react";
import { HITS_SHORTENED } from "../pipeline/drumCells";
import { slotRanges } from "../pipeline/prepare";
import { slotKind, type SampleSlot } from "../kit/slot";
import type { SamplesModel } from "../page/samplesModel";
import { slotSummary } from "../page/slotCosts";
import { SliceStartsField } from "./SliceStartsField";
import { SlotEditFields } from "./SlotEditFields";
import { SlotNameField } from "./SlotNameField";
import { SlotSoundButtons } from "./SlotSoundButtons";
import { Waveform } from "./Waveform";

interface Props {
  slot: SampleSlot;
  model: SamplesModel;
  recording: boolean;
  busy: boolean;
}

const DRUM_NOTE = "Each drum slot becomes 16 equal cells, with each hit at the start of its cell and silence after it. The PO-33 plays one cell per key.";

export function SlotEditor({ slot, model, recording, busy }: Props) {
  const summary = slotSummary(slot);
  const ranges = useMemo(() => slotRanges(slot), [slot]);
  const drum = slotKind(slot.slot) === "drum";
  const number = slot.slot;
  return (
    <Card withBorder padding="md" radius="md" data-testid="po33-slot-editor">
      <Stack gap="sm">
        <div>
          <Title order={4}>Slot {number}</Title>
          <Text size="xs" c="dimmed">
            {drum ? "Drum slot: play one slice per key." : "Melodic slot: play a sound across a scale."}
          </Text>
        </div>
        <SlotSoundButtons
          slot={number}
          filled={slot.source !== null}
          recording={recording}
          busy={busy}
          onImport={(file) => void model.importFile(number, file)}
          onRecord={() => void model.startRecording(number)}
          onStopRecording={() => void model.stopRecording()}
          onClear={() => void model.clearSlot(number)}
        />
        {slot.source && (
          <>
            <SlotNameField name={slot.source.name} onRename={(name) => void model.act({ type: "rename", slot: number, name })} />
            {ranges && <Waveform samples={slot.source.samples} range={ranges.range} slices={ranges.slices} />}
            <SlotEditFields slot={slot} onAction={(action) => void model.act(action)} />
            {drum && (
              <>
                <SliceStartsField source={slot.source} slices={slot.slices} onSlices={(slices) => void model.act({ type: "slices", slot: number, slices })} />
                <Text size="xs" c="dimmed">
                  {DRUM_NOTE}
                </Text>
              </>
            )}
            {summary?.shortened && (
              <Text size="xs" c="orange" data-testid="po33-hits-shortened">
                {HITS_SHORTENED}
              </Text>
            )}
            <Group gap="xs">
              <Button variant="default" size="sm" onClick={() => void model.preview(number)} data-testid="po33-preview">
                Preview
              </Button>
              <Button size="sm" onClick={() => model.sampleInto(number)} data-testid="po33-sample-into">
                Sample into PO-33
              </Button>
            </Group>
          </>
        )}
        {!slot.source && !recording && (
          <Text size="sm" c="dimmed">
            This slot is empty. Import a WAV, AIFF or MP3 file, or record one from the microphone.
          </Text>
        )}
        {recording && (
          <Text size="sm" data-testid="po33-recording">
            Recording from the microphone. It stops by itself after 2 minutes.
          </Text>
        )}
      </Stack>
    </Card>
  );
}
