import { Button, Group, Paper, SimpleGrid, Stack, Text, Title, UnstyledButton } from "@mantine/core";
import { useState } from "react";
import { sizeText } from "../../../library/binPage/sizeText";
import type { Po33Inspection } from "../../shared";
import { patternCells, soundCells, type SlotCell } from "../slots";
import { RESULT } from "../texts";
import classes from "./backups.module.css";

interface Props {
  inspection: Po33Inspection;
  onWav(index: number): void;
  onRawBytes(kind: SlotCell["kind"], index: number): void;
}

function Cell({ cell, selected, onSelect }: { cell: SlotCell; selected: boolean; onSelect(): void }) {
  const filled = cell.bytes > 0;
  return (
    <UnstyledButton
      className={classes.slot}
      data-filled={filled || undefined}
      data-selected={selected || undefined}
      disabled={!filled}
      onClick={onSelect}
      title={filled ? RESULT.readWell(sizeText(cell.bytes)) : undefined}
      data-testid={`po33-slot-${cell.kind}-${cell.index}`}
    >
      <Text size="xs" fw={600}>
        {cell.index}
      </Text>
      <Text size="10px" c="dimmed">
        {filled ? sizeText(cell.bytes) : "–"}
      </Text>
    </UnstyledButton>
  );
}

/** The 16 pattern slots and 136 sound slots with their sizes; a filled slot picked shows its exports. */
export function SlotGrid({ inspection, onWav, onRawBytes }: Props) {
  const [picked, setPicked] = useState<SlotCell | null>(null);
  const section = (title: string, cells: SlotCell[], columns: number) => (
    <Stack gap={4}>
      <Title order={5}>{title}</Title>
      <SimpleGrid cols={columns} spacing={4} verticalSpacing={4}>
        {cells.map((cell) => (
          <Cell key={cell.index} cell={cell} selected={picked?.kind === cell.kind && picked.index === cell.index} onSelect={() => setPicked(cell)} />
        ))}
      </SimpleGrid>
    </Stack>
  );
  return (
    <Stack gap="sm" data-testid="po33-slot-grid">
      <Text size="sm" c="dimmed">
        {RESULT.gridNote}
      </Text>
      {section(RESULT.patterns, patternCells(inspection), 16)}
      {section(RESULT.sounds, soundCells(inspection), 17)}
      {picked && (
        <Paper withBorder p="sm" data-testid="po33-slot-detail">
          <Stack gap={6}>
            <Text size="sm" fw={600}>
              {picked.kind === "sound" ? "Sound" : "Pattern"} {picked.index}: {RESULT.readWell(sizeText(picked.bytes))}
            </Text>
            <Group gap="sm">
              {picked.kind === "sound" && (
                <Button size="xs" onClick={() => onWav(picked.index)} data-testid="po33-slot-wav">
                  {RESULT.wav}
                </Button>
              )}
              <Button size="xs" variant="default" onClick={() => onRawBytes(picked.kind, picked.index)} data-testid="po33-slot-raw">
                {RESULT.rawBytes}
              </Button>
            </Group>
            {picked.kind === "sound" && (
              <Text size="xs" c="dimmed">
                {RESULT.provisionalRate} {RESULT.provisionalNote}
              </Text>
            )}
          </Stack>
        </Paper>
      )}
    </Stack>
  );
}
