import { notifications } from "@mantine/notifications";

export type ToastColour = "red" | "green" | "yellow" | "cyan" | "blue" | "grape";

/** Shows a toast with a title, a message and a colour (red for errors, green for success). */
export function notify(title: string, message: string, color: ToastColour = "blue"): void {
  notifications.show({ title, message, color, withBorder: true });
}
