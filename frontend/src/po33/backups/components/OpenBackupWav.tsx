import { Button, Text } from "@mantine/core";
import { useRef, useState, type DragEvent } from "react";
import { fileOfDrop, readDrop } from "../../../transfer/receive/droppedFiles";
import receive from "../../../transfer/receive/components/receive.module.css";
import { OPEN_WAV } from "../texts";

/** "Open Backup WAV": a file picker, and a drop zone around it that takes a dropped file. */
export function OpenBackupWav({ onFile, onDropFailed, disabled }: { onFile(file: File): void; onDropFailed(error: unknown): void; disabled: boolean }) {
  const input = useRef<HTMLInputElement>(null);
  const [over, setOver] = useState(false);
  const drop = (event: DragEvent) => {
    event.preventDefault();
    setOver(false);
    if (disabled) return;
    void fileOfDrop(readDrop(event.dataTransfer)).then(
      (file) => file && onFile(file),
      (error: unknown) => onDropFailed(error),
    );
  };
  return (
    <div
      className={receive.dropZone}
      data-over={over || undefined}
      onDragOver={(event) => {
        event.preventDefault();
        setOver(true);
      }}
      onDragLeave={() => setOver(false)}
      onDrop={drop}
      data-testid="po33-drop-zone"
    >
      <Button variant="default" onClick={() => input.current?.click()} disabled={disabled} data-testid="po33-open-wav">
        {OPEN_WAV.button}
      </Button>
      <Text size="xs" c="dimmed">
        or drop a WAV here
      </Text>
      <input
        ref={input}
        type="file"
        accept={OPEN_WAV.accept}
        hidden
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          event.currentTarget.value = "";
          if (file) onFile(file);
        }}
        data-testid="po33-file-input"
      />
    </div>
  );
}
