import { useCallback, useRef, type ReactElement } from "react";

/**
 * A file chooser for one purpose: render `input` once, and `open()` asks for one file of the
 * `accept` types, handed to `onFile`. Each purpose has an input of its own (named by `testId`),
 * so a chosen file always goes where the user meant. Choosing the same file twice still reports it.
 */
export function useFilePicker(accept: string, onFile: (file: File) => void, testId: string): { input: ReactElement; open: () => void } {
  const ref = useRef<HTMLInputElement>(null);
  const open = useCallback(() => ref.current?.click(), []);
  const input = (
    <input
      ref={ref}
      type="file"
      accept={accept}
      hidden
      data-testid={testId}
      onChange={(event) => {
        const file = event.currentTarget.files?.[0];
        event.currentTarget.value = "";
        if (file) onFile(file);
      }}
    />
  );
  return { input, open };
}
