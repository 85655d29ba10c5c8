import { ActionIcon, Badge, Button, Group, Text, Tooltip } from "@mantine/core";
import { memo } from "react";
import { kindById, type KindFamily } from "../client";
import { UNFINISHED_RESTORE } from "../bin";
import type { BinRow } from "./binRows";
import { sizeText } from "./sizeText";
import { PinIcon } from "./icons";
import classes from "./bin.module.css";

const FAMILY_COLOURS: Record<KindFamily, string> = { kit: "blue", sound: "grape", pattern: "teal", backup: "orange", sample: "pink" };

function expiryColour(row: BinRow): string {
  if (row.pinned) return "var(--mantine-primary-color-filled)";
  if (row.held) return "var(--mantine-color-orange-text)";
  return row.expiry === "Expires today" || row.expiry === "Expires tomorrow" ? "var(--mantine-color-red-text)" : "var(--mantine-color-dimmed)";
}

interface Props {
  row: BinRow;
  index: number;
  busy: boolean;
  onRestore: (row: BinRow) => void;
  onPin: (row: BinRow, pinned: boolean) => void;
  onDelete: (row: BinRow) => void;
}

/** One entry of the bin: what it is, where it came from and goes back to, when it expires. */
export const BinRowView = memo(function BinRowView({ row, index, busy, onRestore, onPin, onDelete }: Props) {
  const family = kindById(row.entry.kind)?.family ?? "kit";
  const id = (part: string) => `bin-${part}-${index}`;
  return (
    <div className={`${classes.row} ${row.pinned ? classes.pinned : ""}`} data-testid={id("row")} data-entry-id={row.entry.id}>
      <Badge variant="light" color={FAMILY_COLOURS[family]} radius="sm" tt="none" data-testid={id("type")}>
        {row.typeLabel}
      </Badge>
      <div style={{ minWidth: 0 }}>
        <Text className={classes.name} title={row.name} data-testid={id("name")}>
          {row.name}
        </Text>
        <Text size="sm" c="dimmed" className={classes.places}>
          <span data-testid={id("from")}>{row.from}</span>
          {" · "}
          <span data-testid={id("restores")}>{row.restoresTo}</span>
          {" · "}
          {sizeText(row.bytes)}
        </Text>
      </div>
      <Group gap={6} wrap="nowrap" style={{ color: expiryColour(row) }}>
        {row.pinned && <PinIcon filled />}
        <Text size="sm" fw={500} inherit data-testid={id("expiry")}>
          {row.expiry}
        </Text>
      </Group>
      <Group gap="xs" wrap="nowrap" justify="flex-end">
        {row.unfinishedRestore ? (
          <Text size="xs" c="var(--mantine-color-orange-text)" className={classes.note} data-testid={id("unfinished")}>
            {UNFINISHED_RESTORE}
          </Text>
        ) : (
          <Button size="xs" variant="light" loading={busy} disabled={row.held} onClick={() => onRestore(row)} data-testid={id("restore")}>
            Restore
          </Button>
        )}
        <Tooltip label={row.pinned ? "Unpin" : "Pin"}>
          <ActionIcon
            variant={row.pinned ? "light" : "subtle"}
            color={row.pinned ? undefined : "gray"}
            aria-label={row.pinned ? "Unpin" : "Pin"}
            aria-pressed={row.pinned}
            disabled={busy}
            onClick={() => onPin(row, !row.pinned)}
            data-testid={id("pin")}
          >
            <PinIcon filled={row.pinned} />
          </ActionIcon>
        </Tooltip>
        <Button size="xs" variant="subtle" color="red" disabled={busy} onClick={() => onDelete(row)} data-testid={id("delete")}>
          Delete Permanently
        </Button>
      </Group>
    </div>
  );
});
