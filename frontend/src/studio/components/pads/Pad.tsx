import { UnstyledButton } from "@mantine/core";
import type { PadFace } from "./padFaces";
import { pressHandlers } from "./pressHandlers";
import classes from "./faceplate.module.css";

interface Props {
  /** 1..16 */
  number: number;
  face: PadFace;
  soloHeld: boolean;
  /** Its lane is muted by a pad held down. */
  laneMuted: boolean;
  onDown: (pad: number) => void;
  onUp: (pad: number) => void;
}

/** One of the 16 pads: its number, its light and a caption for what it stands for now. */
export function Pad({ number, face, soloHeld, laneMuted, onDown, onUp }: Props) {
  return (
    <UnstyledButton
      className={classes.pad}
      data-light={face.light}
      data-solo={soloHeld || undefined}
      data-lane-muted={laneMuted || undefined}
      aria-label={face.label}
      aria-pressed={face.light === "on"}
      data-testid={`pad-${number}`}
      {...pressHandlers(() => onDown(number), () => onUp(number))}
    >
      <span className={classes.led} />
      <span className={classes.padNumber}>{number}</span>
      <span className={classes.padCaption}>{face.caption}</span>
    </UnstyledButton>
  );
}
