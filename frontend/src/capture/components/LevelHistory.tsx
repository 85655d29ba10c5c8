import classes from "./capture.module.css";

/** The take's level history: one bar per slice of the budget, as high as the slice's loudest level. */
export function LevelHistory({ history }: { history: readonly number[] }) {
  return (
    <div className={classes.history} data-testid="level-history" aria-hidden>
      {history.map((level, i) => (
        <div key={i} className={classes.historyBar} style={{ height: `${Math.max(2, level * 100)}%` }} data-empty={level <= 0 || undefined} />
      ))}
    </div>
  );
}
