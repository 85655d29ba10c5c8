import { memo } from "react";
import type { Pattern } from "../../model/types";
import classes from "./chain.module.css";

/** A pattern's four lanes as rows of small cells, lit where a sound plays (the chain's cards and
 * the grid's overview of all lanes). */
export const LaneMiniView = memo(function LaneMiniView({ pattern }: { pattern: Pattern }) {
  return (
    <div className={classes.mini} aria-hidden>
      {pattern.lanes.map((lane, l) =>
        lane.map((cell, step) => (
          <span key={`${l}:${step}`} className={classes.miniCell} data-on={cell.instrument > 0 || undefined} data-beat={step % 4 === 0 || undefined} />
        )),
      )}
    </div>
  );
});
