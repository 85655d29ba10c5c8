import { Button, Group, Menu, NumberInput } from "@mantine/core";
import { memo } from "react";
import { clearPattern, copyPattern, duplicatePattern, nextEmptyPattern, setSwing, setTempo } from "../../actions/patterns";
import { setVelocity } from "../../actions/view";
import { MAX_SWING, MAX_TEMPO, MIN_TEMPO, PATTERN_COUNT } from "../../model/types";
import type { StudioStore } from "../../state/studioStore";

interface Props {
  store: StudioStore;
  patternNumber: number;
  tempo: number;
  swing: number;
  velocity: number;
}

const PATTERNS = Array.from({ length: PATTERN_COUNT }, (_, i) => i + 1);

/** Tempo, swing, velocity and the whole-pattern tools above the grid. */
export const PatternTools = memo(function PatternTools({ store, patternNumber, tempo, swing, velocity }: Props) {
  const duplicateToNextEmpty = () => {
    const target = nextEmptyPattern(store.getState());
    if (typeof target === "number") store.dispatch(duplicatePattern, target);
    else store.setStatus(target.refusal);
  };
  return (
    <Group gap="md" align="flex-end" wrap="wrap">
      <NumberInput label="Tempo" aria-label="Tempo in BPM" w={110} min={MIN_TEMPO} max={MAX_TEMPO} value={tempo} onChange={(v) => typeof v === "number" && store.dispatch(setTempo, v)} data-testid="tempo-input" />
      <NumberInput label="Swing" aria-label="Swing amount, 0 to 12" w={100} min={0} max={MAX_SWING} value={swing} onChange={(v) => typeof v === "number" && store.dispatch(setSwing, v)} data-testid="swing-input" />
      <NumberInput label="Velocity" aria-label="Note velocity, 1 to 127" w={110} min={1} max={127} value={velocity} onChange={(v) => typeof v === "number" && store.dispatch(setVelocity, v)} data-testid="velocity-input" />
      <Button variant="default" onClick={() => store.dispatch(clearPattern, undefined)} data-testid="clear-pattern">Clear Pattern</Button>
      <Menu position="bottom-start">
        <Menu.Target>
          <Button variant="default" data-testid="copy-pattern">Copy Pattern {patternNumber} to</Button>
        </Menu.Target>
        <Menu.Dropdown>
          {PATTERNS.filter((n) => n !== patternNumber).map((n) => (
            <Menu.Item key={n} onClick={() => store.dispatch(copyPattern, n)}>Pattern {n}</Menu.Item>
          ))}
        </Menu.Dropdown>
      </Menu>
      <Button variant="default" onClick={duplicateToNextEmpty} data-testid="duplicate-pattern">Duplicate to Next Empty</Button>
    </Group>
  );
});
