import { SegmentedControl, Text } from "@mantine/core";
import { memo } from "react";
import type { ChoiceParam } from "../../model/params";
import classes from "./synth.module.css";

interface Props {
  def: ChoiceParam;
  /** The option shown as chosen. */
  shown: string;
  onChoose: (key: string, value: number) => void;
}

/** A choice parameter (wave, pitch mod mode, noise filter, envelope) as a segmented control. */
export const ChoiceRow = memo(function ChoiceRow({ def, shown, onChoose }: Props) {
  return (
    <div className={classes.choiceRow}>
      <Text component="span" className={classes.label}>{def.label}</Text>
      <SegmentedControl
        size="xs"
        fullWidth
        aria-label={def.label}
        data={def.options.map((option) => option.label)}
        value={shown}
        onChange={(label) => {
          const option = def.options.find((o) => o.label === label);
          if (option) onChoose(def.key, option.value);
        }}
        data-testid={`param-${def.key}`}
      />
    </div>
  );
});
