import { Stack } from "@mantine/core";
import { memo } from "react";
import type { Lane } from "../../model/types";
import classes from "../studio.module.css";

/** All four lanes at a glance: which steps sound. */
export const LaneOverview = memo(function LaneOverview({ lanes }: { lanes: readonly Lane[] }) {
  return (
    <Stack gap={2} aria-label="All lanes" data-testid="lane-overview">
      {lanes.map((lane, index) => (
        <div key={index} className={classes.overview}>
          {lane.map((cell, step) => <span key={step} className={classes.overviewCell} data-on={cell.instrument > 0 || undefined} />)}
        </div>
      ))}
    </Stack>
  );
});
