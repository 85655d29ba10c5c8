import { Group, NumberInput, SimpleGrid, Switch, Text } from "@mantine/core";
import type { KitAction } from "../kit/kitActions";
import { MAX_FADE_MS, type SampleSlot, type SlotEdits } from "../kit/slot";

interface Props {
  slot: SampleSlot;
  onAction(action: KitAction): void;
}

const LONG_SAMPLE_NOTE = "Up to twice the sample time, but lo-fi: you lose the top end above about 6 kHz.";

const numberOf = (value: string | number): number | null => (value === "" ? null : Number(value));

/** The edits of a slot with a sound: trim, fades, normalise, reverse and Long Sample. */
export function SlotEditFields({ slot, onAction }: Props) {
  const edit = (edits: Partial<SlotEdits>) => onAction({ type: "edit", slot: slot.slot, edits });
  const seconds = slot.source ? slot.source.samples.length / slot.source.sampleRate : 0;
  return (
    <>
      <SimpleGrid cols={{ base: 2, md: 4 }} spacing="sm">
        <NumberInput label="Start (s)" size="xs" min={0} max={seconds} step={0.01} decimalScale={3} value={slot.edits.trimStart} onChange={(v) => edit({ trimStart: numberOf(v) ?? 0 })} data-testid="po33-trim-start" />
        <NumberInput label="End (s)" size="xs" min={0} max={seconds} step={0.01} decimalScale={3} placeholder="End of sound" value={slot.edits.trimEnd ?? ""} onChange={(v) => edit({ trimEnd: numberOf(v) })} data-testid="po33-trim-end" />
        <NumberInput label="Fade in (ms)" size="xs" min={0} max={MAX_FADE_MS} step={5} value={slot.edits.fadeInMs} onChange={(v) => edit({ fadeInMs: numberOf(v) ?? 0 })} data-testid="po33-fade-in" />
        <NumberInput label="Fade out (ms)" size="xs" min={0} max={MAX_FADE_MS} step={5} value={slot.edits.fadeOutMs} onChange={(v) => edit({ fadeOutMs: numberOf(v) ?? 0 })} data-testid="po33-fade-out" />
      </SimpleGrid>
      <Group gap="lg">
        <Switch label="Normalise" size="sm" checked={slot.edits.normalise} onChange={(e) => edit({ normalise: e.currentTarget.checked })} data-testid="po33-normalise" />
        <Switch label="Reverse" size="sm" checked={slot.edits.reverse} onChange={(e) => edit({ reverse: e.currentTarget.checked })} data-testid="po33-reverse" />
      </Group>
      <Group gap="sm" align="flex-end">
        <Switch
          label="Long Sample"
          description={LONG_SAMPLE_NOTE}
          size="sm"
          checked={slot.longSample.enabled}
          onChange={(e) => onAction({ type: "long-sample", slot: slot.slot, longSample: { enabled: e.currentTarget.checked } })}
          data-testid="po33-long-sample"
        />
        {slot.longSample.enabled && (
          <NumberInput
            label="Semitones"
            size="xs"
            w={110}
            min={1}
            max={12}
            allowDecimal={false}
            value={slot.longSample.semitones}
            onChange={(v) => onAction({ type: "long-sample", slot: slot.slot, longSample: { semitones: numberOf(v) ?? 12 } })}
            data-testid="po33-semitones"
          />
        )}
      </Group>
      {seconds > 0 && (
        <Text size="xs" c="dimmed">
          The sound lasts {seconds.toFixed(2)} s at {slot.source!.sampleRate} Hz.
        </Text>
      )}
    </>
  );
}
