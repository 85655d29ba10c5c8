import { Box, Text } from "@mantine/core";
import { useRef, type CSSProperties, type KeyboardEvent, type PointerEvent } from "react";
import { dragged, keyed, knobAngle, SWEEP_DEGREES, type KnobRange } from "./knobMath";
import classes from "./faceplate.module.css";

interface Props extends KnobRange {
  /** The knob's name on the faceplate ("A", "B"). */
  name: string;
  /** What it turns now ("Pitch", "Tempo"). */
  caption: string;
  value: number;
  valueText: string;
  onChange: (value: number) => void;
  testId: string;
}

/** A knob turned by dragging up and down, or with the arrow, page, Home and End keys. */
export function Knob({ name, caption, value, valueText, onChange, testId, ...range }: Props) {
  const drag = useRef<{ y: number; value: number } | null>(null);
  const change = (next: number) => {
    if (next !== value) onChange(next);
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { y: event.clientY, value };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (drag.current) change(dragged(drag.current.value, drag.current.y - event.clientY, range));
  };
  const endDrag = () => {
    drag.current = null;
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const next = keyed(event.key, value, range);
    if (next === null) return;
    event.preventDefault();
    change(next);
  };

  const angle = knobAngle(value, range);
  return (
    <div className={classes.knobBox}>
      <Box
        className={classes.knob}
        style={{ "--knob-sweep": `${angle + SWEEP_DEGREES}deg` } as CSSProperties}
        role="slider"
        tabIndex={0}
        aria-label={`Knob ${name}: ${caption}`}
        aria-valuemin={range.min}
        aria-valuemax={range.max}
        aria-valuenow={value}
        aria-valuetext={valueText}
        data-testid={testId}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
        onKeyDown={onKeyDown}
      >
        <span className={classes.knobCap} style={{ transform: `rotate(${angle}deg)` }}>
          <span className={classes.knobPointer} />
        </span>
      </Box>
      <Text size="xs" fw={600} span>{name} · {caption}</Text>
      <Text size="xs" c="dimmed" span className={classes.knobValue}>{valueText}</Text>
    </div>
  );
}
