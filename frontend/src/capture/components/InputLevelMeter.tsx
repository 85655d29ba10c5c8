import { Text } from "@mantine/core";
import classes from "./capture.module.css";

/** Levels near full scale clip: the bar turns red from here. */
const HOT_LEVEL = 0.95;

/** Input Level: one bar per channel, 0..1. */
export function InputLevelMeter({ levels }: { levels: readonly [number, number] }) {
  return (
    <div data-testid="input-level">
      <Text size="sm" fw={500} mb={4}>
        Input Level
      </Text>
      <div className={classes.meter}>
        {(["L", "R"] as const).map((side, i) => (
          <Bar key={side} side={side} level={levels[i]} />
        ))}
      </div>
    </div>
  );
}

function Bar({ side, level }: { side: "L" | "R"; level: number }) {
  const clamped = Math.min(1, Math.max(0, level));
  return (
    <>
      <Text size="xs" c="dimmed">
        {side}
      </Text>
      <div
        className={classes.meterTrack}
        role="meter"
        aria-label={side === "L" ? "Left input level" : "Right input level"}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(clamped * 100)}
        data-testid={`input-level-${side === "L" ? "left" : "right"}`}
      >
        <div className={classes.meterFill} style={{ width: `${clamped * 100}%` }} data-hot={clamped >= HOT_LEVEL || undefined} />
      </div>
    </>
  );
}
