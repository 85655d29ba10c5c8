import { Button, Checkbox, Group, Stack, Text } from "@mantine/core";
import { useState } from "react";
import type { StudioAction } from "../../actions/action";
import { mutateEnd, randomiseEnd, randomiseSound, type RandomInput } from "../../actions/random";
import { copyAToB, copyBToA, editedEnd, swapEnds } from "../../actions/sound";
import { exportDrum } from "../../export/exportMicrotonic";
import { PARAM_GROUPS } from "../../model/params";
import { useStudioApp, useStudioState } from "../../useStudio";
import { readLocks, storeLock } from "./randomLocks";

/** Copying and swapping the two ends, saving end A for Microtonic, randomising and mutating, and
 * the group locks they honour. */
export function EndTools() {
  const { store } = useStudioApp();
  const { state } = useStudioState();
  const [locks, setLocks] = useState(readLocks);
  const end = editedEnd(state) === "left" ? "A" : "B";
  const roll = (action: StudioAction<RandomInput>) => store.dispatch(action, { locks, random: Math.random });

  return (
    <Stack gap="sm">
      <Group gap="xs" wrap="wrap">
        <Button variant="default" onClick={() => store.dispatch(copyAToB, undefined)} data-testid="copy-a-to-b">Copy A to B</Button>
        <Button variant="default" onClick={() => store.dispatch(copyBToA, undefined)} data-testid="copy-b-to-a">Copy B to A</Button>
        <Button variant="default" onClick={() => store.dispatch(swapEnds, undefined)} data-testid="swap-ends">Swap A and B</Button>
        <Button variant="default" onClick={() => void exportDrum(store.getState().doc, store.getState().view.selected)} data-testid="export-mtdrum">Export .mtdrum</Button>
      </Group>
      <Group gap="xs" wrap="wrap">
        <Button variant="light" onClick={() => roll(randomiseEnd)} data-testid="randomise-end">Randomise {end}</Button>
        <Button variant="light" onClick={() => roll(randomiseSound)} data-testid="randomise-sound">Randomise Sound</Button>
        <Button variant="light" onClick={() => roll(mutateEnd)} data-testid="mutate-end">Mutate {end}</Button>
      </Group>
      <Group gap="md" wrap="wrap" role="group" aria-label="Keep these groups when randomising">
        <Text size="sm" c="dimmed">Keep when randomising:</Text>
        {PARAM_GROUPS.map(({ group }) => (
          <Checkbox
            key={group}
            size="sm"
            label={group}
            checked={locks.includes(group)}
            onChange={(event) => setLocks(storeLock(locks, group, event.currentTarget.checked))}
            data-testid={`lock-${group.toLowerCase()}`}
          />
        ))}
      </Group>
    </Stack>
  );
}
