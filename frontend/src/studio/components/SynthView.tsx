import { Divider, Paper, Stack, Text } from "@mantine/core";
import { editedEnd, selectedSound } from "../actions/sound";
import { useStudioState } from "../useStudio";
import { EndTools } from "./synth/EndTools";
import { MicrotonicImport } from "./synth/MicrotonicImport";
import { MorphControl } from "./synth/MorphControl";
import { ParamGroups } from "./synth/ParamGroups";
import { SoundHeader } from "./synth/SoundHeader";

/** The sound editor: the selected sound's name, its two ends and the morph between them, every
 * parameter of the end being edited, and the tools that copy, randomise and import sounds. */
export function SynthView() {
  const { state } = useStudioState();
  const end = selectedSound(state)[editedEnd(state)];
  return (
    <Stack gap="md" data-testid="synth-view">
      <SoundHeader />
      <Paper withBorder radius="md" p="sm">
        <Text size="xs" c="dimmed" mb={4}>Morph: the sliders below edit the end the morph is nearer to.</Text>
        <MorphControl />
      </Paper>
      <ParamGroups end={end} />
      <Divider />
      <EndTools />
      <MicrotonicImport />
    </Stack>
  );
}
