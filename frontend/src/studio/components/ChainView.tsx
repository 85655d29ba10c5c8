import { Button, Group, SimpleGrid, Stack, Text, Title } from "@mantine/core";
import { useCallback, useMemo } from "react";
import { chainAppend, chainClear, chainMove, chainRemove } from "../actions/chain";
import { setPatternNumber } from "../actions/view";
import { demoLabel } from "../model/factory";
import { MAX_CHAIN } from "../model/types";
import { studioPlayer } from "../playback/studioPlayer";
import { useStudioApp, useStudioState } from "../useStudio";
import { ChainStrip } from "./chain/ChainStrip";
import { chainNote, emptyPatternNote } from "./chain/chainNotes";
import { PatternCard } from "./chain/PatternCard";

/** The chain of patterns in play order, and the 16 patterns to build it from. */
export function ChainView() {
  const app = useStudioApp();
  const { store } = app;
  const { state } = useStudioState();
  const { chain, patterns } = state.doc;
  const current = state.view.patternNumber;
  const note = chainNote(chain);
  const patternNote = emptyPatternNote(state);
  const full = chain.length >= MAX_CHAIN;
  // Patterns change far less often than the chain: their labels are worked out once per change.
  const labels = useMemo(() => patterns.map((pattern, index) => demoLabel(index, pattern)), [patterns]);
  // With the chain full, tapping a pattern also plays it by itself, as a preview.
  const choose = useCallback(
    (number: number) => {
      store.dispatch(setPatternNumber, number);
      if (full) void studioPlayer(app).playAlone(number);
    },
    [store, app, full],
  );
  const add = useCallback((number: number) => void store.dispatch(chainAppend, number), [store]);

  return (
    <Stack gap="md" data-testid="chain-view">
      <Group justify="space-between" align="center">
        <Group gap="xs" align="baseline">
          <Title order={4}>Chain</Title>
          <Text size="sm" c="dimmed">{chain.length} of {MAX_CHAIN}</Text>
        </Group>
        <Button variant="default" size="xs" disabled={chain.length === 0} onClick={() => store.dispatch(chainClear, undefined)} data-testid="chain-clear">
          Clear
        </Button>
      </Group>
      {chain.length > 0 && (
        <ChainStrip
          chain={chain}
          patterns={patterns}
          labels={labels}
          currentPattern={current}
          onView={choose}
          onMove={(index, delta) => store.dispatch(chainMove, { index, delta })}
          onRemove={(index) => store.dispatch(chainRemove, index)}
        />
      )}
      {note && (
        <Text size="sm" c="dimmed" data-testid={`chain-${note.kind}-text`}>{note.text}</Text>
      )}

      <Title order={5}>Add to Chain</Title>
      {patternNote && <Text size="sm" c="dimmed" data-testid="chain-pattern-note">{patternNote}</Text>}
      <SimpleGrid cols={{ base: 2, xs: 3, sm: 4 }} spacing="xs">
        {patterns.map((pattern, index) => (
          <PatternCard
            key={index}
            number={index + 1}
            pattern={pattern}
            label={labels[index]}
            current={index + 1 === current}
            uses={chain.filter((n) => n === index + 1).length}
            full={full}
            onChoose={choose}
            onAdd={add}
          />
        ))}
      </SimpleGrid>
    </Stack>
  );
}
