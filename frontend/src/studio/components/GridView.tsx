import { Stack, Text } from "@mantine/core";
import { useCallback } from "react";
import { currentTempo } from "../actions/patterns";
import { toggleStep } from "../actions/steps";
import { selectSound, toggleMute, toggleSolo } from "../actions/view";
import { laneOf, SOUND_COUNT } from "../model/types";
import { StepNumbers } from "../playback/StepNumbers";
import { useStudioApp, useStudioState } from "../useStudio";
import { AccentRow } from "./grid/AccentRow";
import { CellValueRows } from "./grid/CellValueRows";
import { LaneMiniView } from "./chain/LaneMiniView";
import { PatternTools } from "./grid/PatternTools";
import { shownName } from "./soundNames";
import { StepRow } from "./StepRow";
import classes from "./studio.module.css";

const SOUNDS = Array.from({ length: SOUND_COUNT }, (_, i) => i + 1);

/**
 * Every sound's steps in the current pattern, with accents, fills, morphs and the pattern tools.
 * Each part is memoised on the data it shows, so a toggle repaints the rows of one lane.
 */
export function GridView() {
  const { store } = useStudioApp();
  const { state } = useStudioState();
  const { doc, view } = state;
  const pattern = doc.patterns[view.patternNumber - 1];
  const selectedSound = view.selected + 1;

  const onToggle = useCallback((sound: number, step: number) => store.dispatch(toggleStep, { sound, step }), [store]);
  const onSelect = useCallback((sound: number) => store.dispatch(selectSound, sound - 1), [store]);
  const onMute = useCallback((sound: number) => store.dispatch(toggleMute, sound - 1), [store]);
  const onSolo = useCallback((sound: number) => store.dispatch(toggleSolo, sound - 1), [store]);

  return (
    <Stack gap="sm" data-testid="studio-grid">
      <Text size="sm" c="dimmed">
        Tap a pad to choose the sound, then tap a step to turn it on (in Patterns mode, a pad picks PTN 01–16). Once a step is on, tap its fill or morph cell to set the value.
      </Text>
      <PatternTools store={store} patternNumber={view.patternNumber} tempo={currentTempo(state)} swing={doc.swing} velocity={view.velocity} />
      <div className={classes.grid} role="grid" aria-label={`Pattern ${view.patternNumber}`}>
        <div className={classes.headerRow} aria-hidden>
          <span>Step</span>
          <span />
          <span />
          <StepNumbers patternNumber={view.patternNumber} />
        </div>
        <AccentRow store={store} accents={pattern.accents} />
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
        <CellValueRows store={store} sound={selectedSound} name={shownName(doc.voiceNames, view.selected)} lane={pattern.lanes[laneOf(selectedSound)]} />
      </div>
      <div aria-label="All lanes" data-testid="lane-overview">
        <LaneMiniView pattern={pattern} />
      </div>
    </Stack>
  );
}
