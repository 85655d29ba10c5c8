import { Badge, Group, Slider, Text } from "@mantine/core";
import { editedEnd } from "../../actions/sound";
import { setMorph } from "../../actions/view";
import { useStudioApp, useStudioState } from "../../useStudio";
import classes from "./synth.module.css";

/** The morph position between end A and end B; the end being edited follows it (A below the middle). */
export function MorphControl() {
  const { store } = useStudioApp();
  const { state } = useStudioState();
  const editingA = editedEnd(state) === "left";
  return (
    <Group gap="sm" wrap="nowrap" align="center">
      <Text component="span" className={classes.end} data-editing={editingA || undefined} aria-hidden>A</Text>
      <Slider
        flex={1}
        min={0}
        max={1}
        step={0.01}
        largeStep={0.1}
        value={state.view.morph}
        label={(value) => `${Math.round(value * 100)}%`}
        thumbLabel="Morph"
        thumbValueText={(value) => `${Math.round(value * 100)}% towards B`}
        marks={[{ value: 0.5 }]}
        onChange={(value) => store.dispatch(setMorph, value)}
        data-testid="morph-slider"
      />
      <Text component="span" className={classes.end} data-editing={!editingA || undefined} aria-hidden>B</Text>
      <Badge variant="light" size="lg" miw="6.5rem" data-testid="edited-end">Editing {editingA ? "A" : "B"}</Badge>
    </Group>
  );
}
