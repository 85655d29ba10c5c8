import { Button, Tooltip } from "@mantine/core";
import { useRef, useState } from "react";

interface Props {
  onFile: (file: File) => Promise<unknown>;
}

/** "Add PO-32 WAV to Library…": picks a recording; busy while it is read. */
export function AddRecordingButton({ onFile }: Props) {
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  return (
    <>
      <Tooltip label="A transfer or backup recording becomes a new item." multiline w={240}>
        <Button variant="default" loading={busy} onClick={() => input.current?.click()} data-testid="library-add-wav">
          Add PO-32 WAV to Library…
        </Button>
      </Tooltip>
      <input
        ref={input}
        type="file"
        accept="audio/*,.wav"
        hidden
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          event.currentTarget.value = "";
          if (!file) return;
          setBusy(true);
          void onFile(file).finally(() => setBusy(false));
        }}
        data-testid="library-add-wav-input"
      />
    </>
  );
}
