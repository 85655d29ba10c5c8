import { Button, Text } from "@mantine/core";
import { useRef, useState, type DragEvent } from "react";
import { fileOfDrop, readDrop } from "../droppedFiles";
import classes from "./receive.module.css";

export const WAV_ACCEPT = "audio/*,.wav";

/** "Open Transfer WAV": a file picker, and a drop zone around it that takes a dropped file or folder. */
export function OpenWavButton({ onFile, onDropFailed, disabled }: { onFile: (file: File) => void; onDropFailed: (error: unknown) => void; disabled: boolean }) {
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
      className={classes.dropZone}
      data-over={over || undefined}
      onDragOver={(event) => {
        event.preventDefault();
        setOver(true);
      }}
      onDragLeave={() => setOver(false)}
      onDrop={drop}
      data-testid="receive-drop-zone"
    >
      <Button variant="default" onClick={() => input.current?.click()} disabled={disabled} data-testid="receive-open-wav">
        Open Transfer WAV
      </Button>
      <Text size="xs" c="dimmed">
        or drop a WAV here
      </Text>
      <input
        ref={input}
        type="file"
        accept={WAV_ACCEPT}
        hidden
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          event.currentTarget.value = "";
          if (file) onFile(file);
        }}
        data-testid="receive-file-input"
      />
    </div>
  );
}
