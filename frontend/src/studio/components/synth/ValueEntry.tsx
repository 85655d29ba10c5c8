import { TextInput, UnstyledButton } from "@mantine/core";
import { useState } from "react";
import classes from "./synth.module.css";

interface Props {
  /** The value as shown. */
  display: string;
  label: string;
  testId: string;
  /** Called with the typed text when the user presses Enter. */
  onEnter: (text: string) => void;
}

/** A parameter's shown value; clicking it opens a field to type a value in (Enter applies, Esc or
 * leaving the field keeps the value). */
export function ValueEntry({ display, label, testId, onEnter }: Props) {
  const [draft, setDraft] = useState<string | null>(null);
  if (draft === null) {
    return (
      <UnstyledButton className={classes.value} onClick={() => setDraft(display)} title="Click to type a value" aria-label={`${label}: ${display}. Type a value`} data-testid={testId}>
        {display}
      </UnstyledButton>
    );
  }
  return (
    <TextInput
      size="xs"
      autoFocus
      value={draft}
      aria-label={`${label} value`}
      onFocus={(event) => event.currentTarget.select()}
      onChange={(event) => setDraft(event.currentTarget.value)}
      onBlur={() => setDraft(null)}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          onEnter(draft);
          setDraft(null);
        } else if (event.key === "Escape") {
          event.stopPropagation();
          setDraft(null);
        }
      }}
      data-testid={testId}
    />
  );
}
