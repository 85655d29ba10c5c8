import { Slider, Text } from "@mantine/core";
import { memo } from "react";
import { ValueEntry } from "./ValueEntry";
import classes from "./synth.module.css";

/** Slider resolution: fine enough for pitch, coarse enough that arrow keys get somewhere
 * (Shift moves ten times as far). */
const STEP = 0.005;

interface Props {
  /** What the handlers are told the row is (a parameter key, or "pitch"). */
  paramKey: string;
  label: string;
  /** 0..1 */
  value: number;
  display: string;
  testId: string;
  description?: string;
  onSlide: (key: string, value: number) => void;
  onEntry: (key: string, text: string) => void;
}

/** One continuous control: its label, a slider over 0..1 and the value as shown, typed into on click. */
export const SliderRow = memo(function SliderRow({ paramKey, label, value, display, testId, description, onSlide, onEntry }: Props) {
  return (
    <div className={classes.row} title={description}>
      <Text component="span" className={classes.label}>{label}</Text>
      <Slider
        min={0}
        max={1}
        step={STEP}
        value={value}
        label={null}
        thumbLabel={label}
        thumbValueText={display}
        onChange={(next) => onSlide(paramKey, next)}
        data-testid={testId}
      />
      <ValueEntry display={display} label={label} testId={`${testId}-value`} onEnter={(text) => onEntry(paramKey, text)} />
    </div>
  );
});
