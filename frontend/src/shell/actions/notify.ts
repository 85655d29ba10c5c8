import { notifications } from "@mantine/notifications";
import { log } from "../log";
import { runAction } from "./runAction";

export type ToastColour = "red" | "green" | "yellow" | "cyan" | "blue" | "grape";

/** Shows a toast with a title, a message and a colour (red for errors, green for success). */
export function notify(title: string, message: string, color: ToastColour = "blue"): void {
  notifications.show({ title, message, color, withBorder: true });
}

/** runAction with the app's log and an error toast. */
export function runLabelled<T>(label: string, friendly: string, action: () => Promise<T>, errorTitle = "Something Went Wrong"): Promise<T | undefined> {
  return runAction(label, friendly, action, {
    logError: (line) => log.error(line),
    showError: (message) => notify(errorTitle, message, "red"),
  });
}
