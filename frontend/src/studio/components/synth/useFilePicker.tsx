import { useCallback, useRef, type ReactElement } from "react";

/**
 * A file chooser opened on demand: render `input` once, then `open(onFile)` asks for one file of
 * the `accept` types. Choosing the same file twice in a row still reports it.
 */
export function useFilePicker(accept: string): { input: ReactElement; open: (onFile: (file: File) => void) => void } {
  const ref = useRef<HTMLInputElement>(null);
  const handler = useRef<(file: File) => void>(() => undefined);
  const open = useCallback((onFile: (file: File) => void) => {
    handler.current = onFile;
    ref.current?.click();
  }, []);
  const input = (
    <input
      ref={ref}
      type="file"
      accept={accept}
      hidden
      onChange={(event) => {
        const file = event.currentTarget.files?.[0];
        event.currentTarget.value = "";
        if (file) handler.current(file);
      }}
    />
  );
  return { input, open };
}
