import { SegmentedControl, Text } from "@mantine/core";
import type { ChoiceParam } from "../../model/params";
import type { Params } from "../../model/types";
import classes from "./synth.module.css";

interface Props {
  spec: ChoiceParam;
  end: Params;
  onChoose: (value: number) => void;
}

/** A choice parameter (wave, pitch mod mode, noise filter, envelope) as a segmented control. */
export function ChoiceRow({ spec, end, onChoose }: Props) {
  const shown = spec.display(end[spec.key], end);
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
          if (option) onChoose(option.value);
        }}
        data-testid={`param-${spec.key}`}
      />
    </div>
  );
}
