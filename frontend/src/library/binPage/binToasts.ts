import { notifications } from "@mantine/notifications";
import type { ToastColour } from "../../shell/actions/notify";

/** A one-line toast: the bin's results and failures that need no second sentence. */
export function say(text: string, color: ToastColour): void {
  notifications.show({ message: text, color, withBorder: true });
}
