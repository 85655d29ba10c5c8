import { SegmentedControl, Text } from "@mantine/core";
import { memo } from "react";
import type { ChoiceParam } from "../../model/params";
import classes from "./synth.module.css";

interface Props {
  spec: ChoiceParam;
  /** The option shown as chosen. */
  shown: string;
  onChoose: (key: string, value: number) => void;
}

/** A choice parameter (wave, pitch mod mode, noise filter, envelope) as a segmented control. */
export const ChoiceRow = memo(function ChoiceRow({ spec, shown, onChoose }: Props) {
  return (
    <div className={classes.choiceRow}>
      <Text component="span" className={classes.label}>{spec.label}</Text>
      <SegmentedControl
        size="xs"
        fullWidth
        aria-label={spec.label}
        data={spec.options.map((option) => option.label)}
        value={shown}
        onChange={(label) => {
          const option = spec.options.find((o) => o.label === label);
          if (option) onChoose(spec.key, option.value);
        }}
        data-testid={`param-${spec.key}`}
      />
    </div>
  );
});
