import { memo } from "react";
import { toggleAccent } from "../../actions/steps";
import type { StudioStore } from "../../state/studioStore";
import classes from "../studio.module.css";

/** The accents of the current pattern, one per step, shared by every sound. */
export const AccentRow = memo(function AccentRow({ store, accents }: { store: StudioStore; accents: readonly boolean[] }) {
  return (
    <div className={classes.stepRow}>
      <span className={classes.rowName}>Accent</span>
      <span />
      <span />
      {accents.map((on, step) => (
        <button key={step} type="button" className={`${classes.step} ${classes.accent}`} data-on={on || undefined} aria-pressed={on} aria-label={`Accent, step ${step + 1}`} data-testid={`accent-${step + 1}`} onClick={() => store.dispatch(toggleAccent, step)}>
          {on ? ">" : ""}
        </button>
      ))}
    </div>
  );
});
