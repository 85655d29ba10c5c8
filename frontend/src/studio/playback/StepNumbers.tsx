import { STEP_COUNT } from "../model/types";
import { usePlayhead } from "./usePlayer";

const STEPS = Array.from({ length: STEP_COUNT }, (_, i) => i);

/**
 * The grid's step numbers, the one playing lit while pattern `patternNumber` plays. Only this
 * small row follows the playhead, so the step rows repaint only when their steps change.
 */
export function StepNumbers({ patternNumber }: { patternNumber: number }) {
  const { step, patternNumber: playing } = usePlayhead();
  const lit = playing === patternNumber ? step : -1;
  return (
    <>
      {STEPS.map((s) => (
        <span key={s} data-playing={s === lit || undefined} data-testid={`playhead-${s + 1}`}>
          {s + 1}
        </span>
      ))}
    </>
  );
}
