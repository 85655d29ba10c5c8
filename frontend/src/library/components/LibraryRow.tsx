import { ActionIcon, Badge, Button, Group, Menu, Text, Tooltip } from "@mantine/core";
import { memo } from "react";
import type { LibraryItemType } from "../items";
import { TYPE_LABELS, type ItemSummary } from "../page/itemSummary";
import classes from "./library.module.css";

export interface RowActions {
  load(summary: ItemSummary): void;
  favourite(summary: ItemSummary, favorite: boolean): void;
  rename(summary: ItemSummary): void;
  editTags(summary: ItemSummary): void;
  duplicate(summary: ItemSummary): void;
  remove(summary: ItemSummary): void;
}

const TYPE_COLOURS: Readonly<Record<LibraryItemType, string>> = { kit: "blue", voice: "teal", pattern: "grape", snapshot: "orange" };

const changedAt = new Intl.DateTimeFormat("en-GB", { day: "numeric", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" });

interface Props {
  summary: ItemSummary;
  /** The row's place on the page, 0 to 9, for its test ids. */
  place: number;
  actions: RowActions;
}

/** One item of the list: favourite, name, type, tags, when it last changed, and its actions. */
export const LibraryRow = memo(function LibraryRow({ summary, place, actions }: Props) {
  const { name, type, tags, favorite, modifiedAt } = summary;
  return (
    <div className={classes.row} data-testid={`library-row-${place}`} data-item-id={summary.id}>
      <Tooltip label={favorite ? "Remove from favourites" : "Add to favourites"}>
        <ActionIcon
          variant="subtle"
          color={favorite ? "yellow" : "gray"}
          size="lg"
          className={classes.star}
          aria-label={favorite ? `Remove “${name}” from favourites` : `Add “${name}” to favourites`}
          aria-pressed={favorite}
          onClick={() => actions.favourite(summary, !favorite)}
          data-testid={`library-favourite-${place}`}
        >
          {favorite ? "★" : "☆"}
        </ActionIcon>
      </Tooltip>
      <div style={{ minWidth: 0 }}>
        <Text className={classes.name} title={name} data-testid={`library-name-${place}`}>
          {name}
        </Text>
        <div className={classes.meta}>
          <Badge size="sm" variant="light" color={TYPE_COLOURS[type]} data-testid={`library-type-${place}`}>
            {TYPE_LABELS[type]}
          </Badge>
          {tags.map((tag) => (
            <Badge key={tag} size="sm" variant="outline" color="gray" tt="none" fw={500}>
              {tag}
            </Badge>
          ))}
          <span className={classes.when}>Changed {changedAt.format(modifiedAt)}</span>
        </div>
      </div>
      <Group gap="xs" wrap="nowrap">
        <Button size="xs" variant="light" onClick={() => actions.load(summary)} data-testid={`library-load-${place}`}>
          Load in Studio
        </Button>
        <Menu position="bottom-end" withinPortal>
          <Menu.Target>
            <ActionIcon variant="default" size="md" aria-label={`More for “${name}”`} data-testid={`library-menu-${place}`}>
              ⋯
            </ActionIcon>
          </Menu.Target>
          <Menu.Dropdown>
            <Menu.Item onClick={() => actions.rename(summary)} data-testid="library-rename">Rename</Menu.Item>
            <Menu.Item onClick={() => actions.editTags(summary)} data-testid="library-edit-tags">Edit Tags</Menu.Item>
            <Menu.Item onClick={() => actions.duplicate(summary)} data-testid="library-duplicate">Duplicate</Menu.Item>
            <Menu.Divider />
            <Menu.Item color="red" onClick={() => actions.remove(summary)} data-testid="library-delete">Delete</Menu.Item>
          </Menu.Dropdown>
        </Menu>
      </Group>
    </div>
  );
});
