import { Button, Group, Tooltip } from "@mantine/core";
import { setPatternNumber } from "../actions/view";
import { demoLabel } from "../model/factory";
import { isPatternEmpty } from "../model/snapshot";
import { useStudioApp, useStudioState } from "../useStudio";
import { patternTag } from "./soundNames";
import classes from "./studio.module.css";

/** The 16 patterns: the one being edited, which hold steps, and the demo patterns' style names. */
export function PatternPicker() {
  const { store } = useStudioApp();
  const { state } = useStudioState();
  return (
    <Group gap={4} wrap="wrap" role="tablist" aria-label="Patterns" data-testid="pattern-picker">
      {state.doc.patterns.map((pattern, index) => {
        const number = index + 1;
        const label = demoLabel(index, pattern);
        const current = number === state.view.patternNumber;
        return (
          <Tooltip key={number} label={label ?? (isPatternEmpty(pattern) ? "Empty" : `Pattern ${number}`)} openDelay={400}>
            <Button
              size="compact-sm"
              className={classes.patternChip}
              variant={current ? "filled" : isPatternEmpty(pattern) ? "subtle" : "light"}
              role="tab"
              aria-selected={current}
              data-testid={`pattern-${number}`}
              onClick={() => store.dispatch(setPatternNumber, number)}
            >
              {patternTag(number)}
              {label ? ` · ${label}` : ""}
            </Button>
          </Tooltip>
        );
      })}
    </Group>
  );
}
