import { Box } from "@mantine/core";
import { useMemo } from "react";
import { levelBars } from "./levels";
import { litKeys } from "./sendTexts";
import classes from "./send.module.css";

const BAR_COUNT = 40;

interface Props {
  pcm: Float32Array | null;
  elapsed: number;
  total: number;
  /** Every key lit: the whole transfer went out. */
  complete?: boolean;
}

/**
 * The PO-32 as it listens: its screen shows the transfer's level over time with what has been
 * sent picked out, and its 16 keys light up one sixteenth of the send at a time.
 */
export function DevicePicture({ pcm, elapsed, total, complete = false }: Props) {
  const bars = useMemo(() => (pcm ? levelBars(pcm, BAR_COUNT) : new Array<number>(BAR_COUNT).fill(0)), [pcm]);
  const lit = complete ? 16 : litKeys(elapsed, total);
  const sentBars = total > 0 ? (complete ? BAR_COUNT : Math.floor((BAR_COUNT * Math.min(elapsed, total)) / total)) : 0;
  return (
    <Box className={classes.device} data-testid="send-device" aria-hidden>
      <div className={classes.screen} data-testid="send-levels">
        {bars.map((level, i) => (
          <span key={i} className={classes.bar} data-sent={i < sentBars || undefined} style={{ height: `${Math.max(6, level * 100)}%` }} />
        ))}
      </div>
      <div className={classes.keys} data-testid="send-keys" data-lit={lit}>
        {Array.from({ length: 16 }, (_, i) => (
          <span key={i} className={classes.key} data-lit={i < lit || undefined} />
        ))}
      </div>
    </Box>
  );
}
