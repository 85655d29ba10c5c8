import { Button, Group } from "@mantine/core";
import { useRef } from "react";
import { IMPORT_ACCEPT } from "../sources/importSound";

interface Props {
  slot: number;
  filled: boolean;
  recording: boolean;
  busy: boolean;
  onImport(file: File): void;
  onRecord(): void;
  onStopRecording(): void;
  onClear(): void;
}

/** Where a slot's sound comes from and goes: a file, the microphone, the Recycle Bin. */
export function SlotSoundButtons({ slot, filled, recording, busy, onImport, onRecord, onStopRecording, onClear }: Props) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <Group gap="xs">
      <input
        ref={input}
        type="file"
        accept={IMPORT_ACCEPT}
        hidden
        data-testid="po33-import-input"
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          event.currentTarget.value = "";
          if (file) onImport(file);
        }}
      />
      <Button variant="default" size="xs" disabled={busy || recording} onClick={() => input.current?.click()} data-testid="po33-import">
        {filled ? "Replace Sound…" : "Import Sound…"}
      </Button>
      {recording ? (
        <Button color="red" size="xs" onClick={onStopRecording} data-testid="po33-record-stop">
          Stop Recording
        </Button>
      ) : (
        <Button variant="default" size="xs" disabled={busy} onClick={onRecord} data-testid="po33-record">
          Record from Microphone
        </Button>
      )}
      {filled && (
        <Button variant="subtle" color="red" size="xs" disabled={busy || recording} onClick={onClear} data-testid="po33-clear-slot" aria-label={`Clear slot ${slot}`}>
          Clear Slot
        </Button>
      )}
    </Group>
  );
}
