import { memo } from "react";
import type { Lane } from "../model/types";
import classes from "./studio.module.css";

interface Props {
  /** The sound 1..16 this row shows. */
  sound: number;
  name: string;
  lane: Lane;
  accents: readonly boolean[];
  selected: boolean;
  muted: boolean;
  soloed: boolean;
  onToggle: (sound: number, step: number) => void;
  onSelect: (sound: number) => void;
  onMute: (sound: number) => void;
  onSolo: (sound: number) => void;
}

/**
 * One sound's row of 16 steps. A step is "on" when this sound plays there, "under" when it waits
 * under another sound of its lane. Memoised: a toggle repaints only the row whose lane changed.
 */
export const StepRow = memo(function StepRow({ sound, name, lane, accents, selected, muted, soloed, onToggle, onSelect, onMute, onSolo }: Props) {
  return (
    <div className={classes.stepRow} data-selected={selected || undefined} data-testid={`grid-row-${sound}`}>
      <button type="button" className={classes.rowName} onClick={() => onSelect(sound)} aria-pressed={selected} title={name} data-testid={`row-name-${sound}`}>
        <span className={classes.rowNumber}>{String(sound).padStart(2, "0")}</span> {name}
      </button>
      <button type="button" className={classes.rowFlag} data-on={muted || undefined} aria-pressed={muted} aria-label={`Mute ${name}`} onClick={() => onMute(sound)} data-testid={`mute-${sound}`}>M</button>
      <button type="button" className={classes.rowFlag} data-on={soloed || undefined} aria-pressed={soloed} aria-label={`Solo ${name}`} onClick={() => onSolo(sound)} data-testid={`solo-${sound}`}>S</button>
      {lane.map((cell, step) => {
        const on = cell.instrument === sound;
        const under = !on && (cell.stack?.includes(sound) ?? false);
        return (
          <button
            key={step}
            type="button"
            className={classes.step}
            data-beat={step % 4 === 0 || undefined}
            data-on={on || undefined}
            data-under={under || undefined}
            data-accent={(on && accents[step]) || undefined}
            aria-pressed={on}
            aria-label={`${name}, step ${step + 1}`}
            data-testid={`step-${sound}-${step + 1}`}
            onClick={() => onToggle(sound, step)}
          >
            {on && cell.fill > 1 ? cell.fill : ""}
          </button>
        );
      })}
    </div>
  );
});
