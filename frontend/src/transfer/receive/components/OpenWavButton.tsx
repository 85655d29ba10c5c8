import { Button, Text } from "@mantine/core";
import { useRef, useState, type DragEvent } from "react";
import { fileOfDrop, readDrop } from "../droppedFiles";
import classes from "./receive.module.css";

export const WAV_ACCEPT = "audio/*,.wav";

interface Props {
  onFile: (file: File) => void;
  onDropFailed: (error: unknown) => void;
  disabled: boolean;
  /** Another page's words, file types and test-id prefix for the same picker. */
  label?: string;
  accept?: string;
  testId?: string;
}

/** "Open Transfer WAV": a file picker, and a drop zone around it that takes a dropped file or folder. */
export function OpenWavButton({ onFile, onDropFailed, disabled, label = "Open Transfer WAV", accept = WAV_ACCEPT, testId = "receive" }: Props) {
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
      data-testid={`${testId}-drop-zone`}
    >
      <Button variant="default" onClick={() => input.current?.click()} disabled={disabled} data-testid={`${testId}-open-wav`}>
        {label}
      </Button>
      <Text size="xs" c="dimmed">
        or drop a WAV here
      </Text>
      <input
        ref={input}
        type="file"
        accept={accept}
        hidden
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          event.currentTarget.value = "";
          if (file) onFile(file);
        }}
        data-testid={`${testId}-file-input`}
      />
    </div>
  );
}
