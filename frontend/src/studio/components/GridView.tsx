import { Button, Group, Menu, NumberInput, Stack, Text } from "@mantine/core";
import { useCallback } from "react";
import { copyPattern, clearPattern, currentTempo, duplicatePattern, nextEmptyPattern, setSwing, setTempo } from "../actions/patterns";
import { setFill, setStepMorph, toggleAccent, toggleStep } from "../actions/steps";
import { selectSound, setVelocity, toggleMute, toggleSolo } from "../actions/view";
import { StepNumbers } from "../playback/StepNumbers";
import { laneOf, MAX_SWING, MAX_TEMPO, MIN_TEMPO, SOUND_COUNT, STEP_COUNT } from "../model/types";
import { useStudioApp, useStudioState } from "../useStudio";
import { morphText, nextFill, nextMorph } from "./cellCycles";
import { shownName } from "./soundNames";
import { StepRow } from "./StepRow";
import classes from "./studio.module.css";

const STEPS = Array.from({ length: STEP_COUNT }, (_, i) => i);
const SOUNDS = Array.from({ length: SOUND_COUNT }, (_, i) => i + 1);

/** Every sound's steps in the current pattern, with accents, fills, morphs and the pattern tools. */
export function GridView() {
  const { store } = useStudioApp();
  const { state } = useStudioState();
  const { doc, view } = state;
  const pattern = doc.patterns[view.patternNumber - 1];
  const selectedSound = view.selected + 1;
  const selectedLane = pattern.lanes[laneOf(selectedSound)];

  const onToggle = useCallback((sound: number, step: number) => store.dispatch(toggleStep, { sound, step }), [store]);
  const onSelect = useCallback((sound: number) => store.dispatch(selectSound, sound - 1), [store]);
  const onMute = useCallback((sound: number) => store.dispatch(toggleMute, sound - 1), [store]);
  const onSolo = useCallback((sound: number) => store.dispatch(toggleSolo, sound - 1), [store]);

  const duplicateToNextEmpty = () => {
    const target = nextEmptyPattern(state);
    if (typeof target === "number") store.dispatch(duplicatePattern, target);
    else store.setStatus(target.refusal);
  };

  return (
    <Stack gap="sm" data-testid="studio-grid">
      <Text size="sm" c="dimmed">
        Tap a pad to choose the sound, then tap a step to turn it on (in Patterns mode, a pad picks PTN 01–16). Once a step is on, tap its fill or morph cell to set the value.
      </Text>
      <Group gap="md" align="flex-end" wrap="wrap">
        <NumberInput label="Tempo" aria-label="Tempo in BPM" w={110} min={MIN_TEMPO} max={MAX_TEMPO} value={currentTempo(state)} onChange={(v) => typeof v === "number" && store.dispatch(setTempo, v)} data-testid="tempo-input" />
        <NumberInput label="Swing" aria-label="Swing amount, 0 to 12" w={100} min={0} max={MAX_SWING} value={doc.swing} onChange={(v) => typeof v === "number" && store.dispatch(setSwing, v)} data-testid="swing-input" />
        <NumberInput label="Velocity" aria-label="Note velocity, 1 to 127" w={110} min={1} max={127} value={view.velocity} onChange={(v) => typeof v === "number" && store.dispatch(setVelocity, v)} data-testid="velocity-input" />
        <Button variant="default" onClick={() => store.dispatch(clearPattern, undefined)} data-testid="clear-pattern">Clear Pattern</Button>
        <Menu position="bottom-start">
          <Menu.Target>
            <Button variant="default" data-testid="copy-pattern">Copy Pattern {view.patternNumber} to</Button>
          </Menu.Target>
          <Menu.Dropdown>
            {SOUNDS.filter((n) => n !== view.patternNumber).map((n) => (
              <Menu.Item key={n} onClick={() => store.dispatch(copyPattern, n)}>Pattern {n}</Menu.Item>
            ))}
          </Menu.Dropdown>
        </Menu>
        <Button variant="default" onClick={duplicateToNextEmpty} data-testid="duplicate-pattern">Duplicate to Next Empty</Button>
      </Group>

      <div className={classes.grid} role="grid" aria-label={`Pattern ${view.patternNumber}`}>
        <div className={classes.headerRow} aria-hidden>
          <span>Step</span>
          <span />
          <span />
          <StepNumbers patternNumber={view.patternNumber} />
        </div>
        <div className={classes.stepRow}>
          <span className={classes.rowName}>Accent</span>
          <span />
          <span />
          {STEPS.map((step) => (
            <button key={step} type="button" className={`${classes.step} ${classes.accent}`} data-on={pattern.accents[step] || undefined} aria-pressed={pattern.accents[step]} aria-label={`Accent, step ${step + 1}`} data-testid={`accent-${step + 1}`} onClick={() => store.dispatch(toggleAccent, step)}>
              {pattern.accents[step] ? ">" : ""}
            </button>
          ))}
        </div>
        {SOUNDS.map((sound) => (
          <StepRow
            key={sound}
            sound={sound}
            name={shownName(doc.voiceNames, sound - 1)}
            lane={pattern.lanes[laneOf(sound)]}
            accents={pattern.accents}
            selected={sound === selectedSound}
            muted={view.muted[sound - 1]}
            soloed={view.soloed[sound - 1]}
            onToggle={onToggle}
            onSelect={onSelect}
            onMute={onMute}
            onSolo={onSolo}
          />
        ))}
        {(["fill", "morph"] as const).map((kind) => (
          <div key={kind} className={classes.stepRow}>
            <span className={classes.rowName}>{kind === "fill" ? "Fill" : "Morph"} · {shownName(doc.voiceNames, view.selected)}</span>
            <span />
            <span />
            {STEPS.map((step) => {
              const cell = selectedLane[step];
              const mine = cell.instrument === selectedSound;
              const text = !mine ? "" : kind === "fill" ? String(cell.fill) : morphText(cell.morph);
              const press = () =>
                kind === "fill"
                  ? store.dispatch(setFill, { sound: selectedSound, step, fill: nextFill(cell.fill) })
                  : store.dispatch(setStepMorph, { sound: selectedSound, step, morph: nextMorph(cell.morph) });
              return (
                <button key={step} type="button" className={classes.step} disabled={!mine} aria-label={`${kind === "fill" ? "Fill" : "Morph"}, step ${step + 1}`} data-testid={`${kind}-${step + 1}`} onClick={press}>
                  {text}
                </button>
              );
            })}
          </div>
        ))}
      </div>

      <LaneOverview lanes={pattern.lanes} />
    </Stack>
  );
}

/** All four lanes at a glance: which steps sound. */
function LaneOverview({ lanes }: { lanes: readonly (readonly { instrument: number }[])[] }) {
  return (
    <Stack gap={2} aria-label="All lanes" data-testid="lane-overview">
      {lanes.map((lane, index) => (
        <div key={index} className={classes.overview}>
          {lane.map((cell, step) => <span key={step} className={classes.overviewCell} data-on={cell.instrument > 0 || undefined} />)}
        </div>
      ))}
    </Stack>
  );
}
