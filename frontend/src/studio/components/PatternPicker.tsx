import { Button, Group } from "@mantine/core";
import { memo, useCallback } from "react";
import { setPatternNumber } from "../actions/view";
import { demoLabel } from "../model/factory";
import { isPatternEmpty } from "../model/snapshot";
import type { Pattern } from "../model/types";
import { useStudioApp, useStudioState } from "../useStudio";
import { patternTag } from "./soundNames";
import classes from "./studio.module.css";

/** The 16 patterns: the one being edited, which hold steps, and the demo patterns' style names. */
export function PatternPicker() {
  const { store } = useStudioApp();
  const { state } = useStudioState();
  const pick = useCallback((number: number) => store.dispatch(setPatternNumber, number), [store]);
  return (
    <Group gap={4} wrap="wrap" role="tablist" aria-label="Patterns" data-testid="pattern-picker">
      {state.doc.patterns.map((pattern, index) => (
        <PatternChip key={index} number={index + 1} pattern={pattern} current={index + 1 === state.view.patternNumber} onPick={pick} />
      ))}
    </Group>
  );
}

interface ChipProps {
  number: number;
  pattern: Pattern;
  current: boolean;
  onPick: (number: number) => void;
}

/** One pattern's chip; repainted only when its pattern or the current pattern changes. */
const PatternChip = memo(function PatternChip({ number, pattern, current, onPick }: ChipProps) {
  const label = demoLabel(number - 1, pattern);
  const empty = isPatternEmpty(pattern);
  return (
    <Button
      size="compact-sm"
      className={classes.patternChip}
      variant={current ? "filled" : empty ? "subtle" : "light"}
      role="tab"
      aria-selected={current}
      title={label ?? (empty ? "Empty" : `Pattern ${number}`)}
      data-testid={`pattern-${number}`}
      onClick={() => onPick(number)}
    >
      {patternTag(number)}
      {label ? ` · ${label}` : ""}
    </Button>
  );
});
