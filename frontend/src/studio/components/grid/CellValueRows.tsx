import { memo } from "react";
import { setFill, setStepMorph } from "../../actions/steps";
import type { Lane } from "../../model/types";
import type { StudioStore } from "../../state/studioStore";
import { morphText, nextFill, nextMorph } from "../cellCycles";
import classes from "../studio.module.css";

interface Props {
  store: StudioStore;
  /** The selected sound 1..16 and its name. */
  sound: number;
  name: string;
  /** The lane the selected sound lives in. */
  lane: Lane;
}

/** The selected sound's fill and morph cells: set only where that sound plays. */
export const CellValueRows = memo(function CellValueRows({ store, sound, name, lane }: Props) {
  return (["fill", "morph"] as const).map((kind) => (
    <div key={kind} className={classes.stepRow}>
      <span className={classes.rowName}>{kind === "fill" ? "Fill" : "Morph"} · {name}</span>
      <span />
      <span />
      {lane.map((cell, step) => {
        const mine = cell.instrument === sound;
        const text = !mine ? "" : kind === "fill" ? String(cell.fill) : morphText(cell.morph);
        const press = () =>
          kind === "fill"
            ? store.dispatch(setFill, { sound, step, fill: nextFill(cell.fill) })
            : store.dispatch(setStepMorph, { sound, step, morph: nextMorph(cell.morph) });
        return (
          <button key={step} type="button" className={classes.step} disabled={!mine} aria-label={`${kind === "fill" ? "Fill" : "Morph"}, step ${step + 1}`} data-testid={`${kind}-${step + 1}`} onClick={press}>
            {text}
          </button>
        );
      })}
    </div>
  ));
});
