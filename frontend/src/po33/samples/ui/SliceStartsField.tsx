import { TextInput } from "@mantine/core";
import { useEffect, useState } from "react";
import { parseSliceStarts, sliceStartsText } from "../kit/sliceStarts";
import type { FrameRange, SlotSource } from "../kit/slot";

interface Props {
  source: SlotSource;
  slices: readonly FrameRange[];
  onSlices(slices: FrameRange[]): void;
}

/** A drum slot's own slices, typed as their starts; left empty, the sound is cut into 16 equal slices. */
export function SliceStartsField({ source, slices, onSlices }: Props) {
  const shown = sliceStartsText(slices, source.sampleRate);
  const [draft, setDraft] = useState(shown);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    setDraft(shown);
    setError(null);
  }, [shown]);
  const commit = () => {
    const parsed = parseSliceStarts(draft, source.samples.length, source.sampleRate);
    if (!parsed.ok) return setError(parsed.message);
    setError(null);
    if (sliceStartsText(parsed.slices, source.sampleRate) !== shown) onSlices(parsed.slices);
  };
  return (
    <TextInput
      label="Slice starts (s)"
      description="Where each hit starts. Leave empty to cut the sound into 16 equal slices."
      placeholder="16 equal slices"
      size="xs"
      value={draft}
      error={error}
      onChange={(event) => setDraft(event.currentTarget.value)}
      onBlur={commit}
      onKeyDown={(event) => event.key === "Enter" && commit()}
      data-testid="po33-slice-starts"
    />
  );
}
