import { Paper, Stack, Text } from "@mantine/core";
import { useSyncExternalStore } from "react";
import { laneOf } from "../model/types";
import { PlayKey } from "../playback/PlayKey";
import { useStudioApp, useStudioState } from "../useStudio";
import { knobRoles, type FaceplateKey, type HoldKey } from "./pads/faceplate";
import { displayLines } from "./pads/faceplateDisplay";
import { FaceplateKeyButton, UnavailableKey } from "./pads/FaceplateKeyButton";
import { Knob } from "./pads/Knob";
import { KNOB_CONTROLS } from "./pads/knobs";
import { momentaryLaneMute, momentarySolo } from "./pads/momentaryHolds";
import { Pad } from "./pads/Pad";
import { padFaces } from "./pads/padFaces";
import { useFaceplate } from "./pads/useFaceplate";
import classes from "./pads/faceplate.module.css";

const TOP_KEYS: readonly HoldKey[] = ["sound", "pattern", "bpm", "write"];

/** The PO-32's faceplate: keys, 16 pads and two knobs, working the Studio as the device would. */
export function PadsView() {
  const app = useStudioApp();
  const { state } = useStudioState();
  const soloHeld = useSyncExternalStore(momentarySolo.subscribe, momentarySolo.getSnapshot);
  const lanesMuted = useSyncExternalStore(momentaryLaneMute.subscribe, momentaryLaneMute.getSnapshot);
  const { faceplate, press } = useFaceplate(app);

  const faces = padFaces(faceplate, state);
  const display = displayLines(faceplate, state);
  const roles = knobRoles(faceplate);
  const keyDown = (key: FaceplateKey, latch: boolean) => press({ type: "keyDown", key, latch });
  const keyUp = (key: FaceplateKey) => press({ type: "keyUp", key });
  const padDown = (pad: number) => press({ type: "padDown", pad });
  const padUp = (pad: number) => press({ type: "padUp", pad });
  const keyLit: Record<FaceplateKey, boolean> = {
    sound: faceplate.mode === "sound",
    pattern: faceplate.mode === "pattern",
    bpm: faceplate.held.bpm !== undefined,
    write: faceplate.mode === "write",
    acc: faceplate.accent,
  };
  const keyProps = (name: FaceplateKey) => ({
    name,
    lit: keyLit[name],
    held: name !== "acc" && faceplate.held[name] !== undefined,
    latched: name !== "acc" && (faceplate.held[name]?.latched ?? false),
    onDown: keyDown,
    onUp: keyUp,
  });

  return (
    <Stack gap="xs" align="center" data-testid="pads-view">
      <Paper className={classes.faceplate} withBorder radius="lg" p="md">
        <div className={classes.display} role="status" aria-live="polite" data-testid="faceplate-display">
          <Text className={classes.displayTitle}>{display.title}</Text>
          <Text className={classes.displayHint}>{display.hint}</Text>
        </div>
        {(["a", "b"] as const).map((knob) => {
          const control = KNOB_CONTROLS[roles[knob]];
          return (
            <Knob
              key={knob}
              name={knob.toUpperCase()}
              caption={control.caption}
              min={control.min}
              max={control.max}
              step={control.step}
              value={control.value(state)}
              valueText={control.text(state)}
              onChange={(value) => app.store.dispatch(control.action, value)}
              testId={`knob-${knob}`}
            />
          );
        })}
        {TOP_KEYS.map((name) => <FaceplateKeyButton key={name} {...keyProps(name)} />)}
        {faces.map((face, i) => (
          <Pad key={i} number={i + 1} face={face} soloHeld={soloHeld.includes(i)} laneMuted={lanesMuted.includes(laneOf(i + 1))} onDown={padDown} onUp={padUp} />
        ))}
        <FaceplateKeyButton {...keyProps("acc")} />
        <UnavailableKey name="fx" reason="Live FX are performed on the device itself" />
        <PlayKey />
      </Paper>
      <Text size="xs" c="dimmed" maw={460} ta="center">
        Hold a key while you tap the pads, or Shift-click a key to keep it held until you press it again.
      </Text>
    </Stack>
  );
}
