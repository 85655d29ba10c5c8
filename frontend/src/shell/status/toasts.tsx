import { Button, Group, Text } from "@mantine/core";
import { notifications } from "@mantine/notifications";
import type { ToastColour } from "../actions/notify";

// Toasts that wait for the user: a plain one that stays until closed, and one that offers to
// undo what was just done.

export interface StickyToast {
  title?: string;
  message: string;
  color?: ToastColour;
}

/** Shows a toast that stays until the user closes it; returns its id. */
export function showStickyToast({ title, message, color = "blue" }: StickyToast): string {
  return notifications.show({ title, message, color, withBorder: true, withCloseButton: true, autoClose: false });
}

export interface UndoOffer {
  message: string;
  label?: string;
  onUndo: () => void;
  /** Closes the offer by itself after this long, for undo that only holds for a while. */
  closeAfterMs?: number;
}

/** Shows `message` with an "Undo" button; the toast closes once the button is used. Returns its id. */
export function offerUndo({ message, label = "Undo", onUndo, closeAfterMs }: UndoOffer): string {
  let used = false;
  const undo = () => {
    if (used) return;
    used = true;
    notifications.hide(id);
    onUndo();
  };
  const id = notifications.show({
    color: "blue",
    withBorder: true,
    withCloseButton: true,
    autoClose: closeAfterMs ?? false,
    message: (
      <Group justify="space-between" wrap="nowrap" gap="sm">
        <Text size="sm">{message}</Text>
        <Button size="compact-sm" variant="light" data-testid="toast-undo" onClick={undo}>
          {label}
        </Button>
      </Group>
    ),
  });
  return id;
}
