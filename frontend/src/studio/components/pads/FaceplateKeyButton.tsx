import { Tooltip, UnstyledButton } from "@mantine/core";
import type { FaceplateKey } from "./faceplate";
import { pressHandlers } from "./pressHandlers";
import classes from "./faceplate.module.css";

interface ActiveProps {
  name: FaceplateKey;
  /** The key's light: its mode is on, or acc is armed. */
  lit: boolean;
  held: boolean;
  latched: boolean;
  onDown: (key: FaceplateKey, latch: boolean) => void;
  onUp: (key: FaceplateKey) => void;
}

/** One of the faceplate's function keys, pressed and let go like the device's. */
export function FaceplateKeyButton({ name, lit, held, latched, onDown, onUp }: ActiveProps) {
  return (
    <UnstyledButton
      className={classes.key}
      data-lit={lit || undefined}
      data-held={held || undefined}
      data-latched={latched || undefined}
      aria-pressed={held}
      data-testid={`key-${name}`}
      {...pressHandlers((shift) => onDown(name, shift), () => onUp(name))}
    >
      <span className={classes.led} />
      {name}
    </UnstyledButton>
  );
}

/** A key the faceplate shows but the Studio does not offer, with why. */
export function UnavailableKey({ name, reason }: { name: string; reason: string }) {
  return (
    <Tooltip label={reason} multiline maw={220}>
      <span className={classes.keySlot}>
        <UnstyledButton className={classes.key} disabled aria-label={`${name}: ${reason}`} data-testid={`key-${name}`}>
          <span className={classes.led} />
          {name}
        </UnstyledButton>
      </span>
    </Tooltip>
  );
}
