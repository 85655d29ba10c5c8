import { Menu } from "@mantine/core";
import { useState } from "react";
import classes from "./library.module.css";

export interface MenuEntry {
  label: string;
  testId: string;
  danger?: boolean;
  onClick: () => void;
}

interface Props {
  /** What the button is for, for screen readers: "More for “{name}”". */
  label: string;
  testId: string;
  entries: readonly MenuEntry[];
}

// A menu is made only when its button is pressed: ten idle menus on every page of the list would
// cost more to draw than the rest of the rows.
export function RowMenu({ label, testId, entries }: Props) {
  const [open, setOpen] = useState(false);
  const button = (
    <button type="button" className={classes.more} aria-label={label} aria-haspopup="menu" onClick={() => setOpen(true)} data-testid={testId}>
      ⋯
    </button>
  );
  if (!open) return button;
  return (
    <Menu opened onChange={(opened) => !opened && setOpen(false)} position="bottom-end" withinPortal returnFocus>
      <Menu.Target>{button}</Menu.Target>
      <Menu.Dropdown>
        {entries.map((entry) => (
          <Menu.Item key={entry.testId} color={entry.danger ? "red" : undefined} onClick={entry.onClick} data-testid={entry.testId}>
            {entry.label}
          </Menu.Item>
        ))}
      </Menu.Dropdown>
    </Menu>
  );
}
