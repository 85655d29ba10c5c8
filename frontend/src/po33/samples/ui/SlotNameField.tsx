import { TextInput } from "@mantine/core";
import { useEffect, useState } from "react";

interface Props {
  name: string;
  onRename(name: string): void;
}

/** The sound's name, kept when the field is left or Enter is pressed. */
export function SlotNameField({ name, onRename }: Props) {
  const [draft, setDraft] = useState(name);
  useEffect(() => setDraft(name), [name]);
  const commit = () => {
    if (draft.trim() !== name) onRename(draft);
  };
  return (
    <TextInput
      label="Sound name"
      size="xs"
      maw={320}
      value={draft}
      onChange={(event) => setDraft(event.currentTarget.value)}
      onBlur={commit}
      onKeyDown={(event) => event.key === "Enter" && commit()}
      data-testid="po33-slot-name"
    />
  );
}
