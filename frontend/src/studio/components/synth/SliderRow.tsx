import { Slider, Text } from "@mantine/core";
import { ValueEntry } from "./ValueEntry";
import classes from "./synth.module.css";

/** Slider resolution: fine enough for pitch, coarse enough that arrow keys get somewhere
 * (Shift moves ten times as far). */
const STEP = 0.005;

interface Props {
  label: string;
  /** 0..1 */
  value: number;
  display: string;
  testId: string;
  description?: string;
  onSlide: (value: number) => void;
  onEntry: (text: string) => void;
}

/** One continuous control: its label, a slider over 0..1 and the value as shown, typed into on click. */
export function SliderRow({ label, value, display, testId, description, onSlide, onEntry }: Props) {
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
        onChange={onSlide}
        data-testid={testId}
      />
      <ValueEntry display={display} label={label} testId={`${testId}-value`} onEnter={onEntry} />
    </div>
  );
}
