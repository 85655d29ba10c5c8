import { useEffect } from "react";
import { dialogStack } from "./dialogStack";
import { runShortcut } from "./handlers";
import { matchShortcut } from "./shortcuts";

function isTyping(target: EventTarget | null): boolean {
  const element = target as HTMLElement | null;
  if (!element || !element.tagName) return false;
  return element.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(element.tagName);
}

/** Routes key presses to the shortcut handlers; Esc goes to the dialog stack. */
export function useGlobalKeys(apple: boolean): void {
  useEffect(() => {
    const down = (event: KeyboardEvent) => {
      const action = matchShortcut(event, apple, isTyping(event.target));
      if (action === null) return;
      if (action === "closeModal") {
        if (dialogStack.escapeDown(event.repeat)) event.preventDefault();
        return;
      }
      if (runShortcut(action)) event.preventDefault();
    };
    const up = (event: KeyboardEvent) => {
      if (event.key === "Escape") dialogStack.escapeUp();
    };
    window.addEventListener("keydown", down);
    window.addEventListener("keyup", up);
    return () => {
      window.removeEventListener("keydown", down);
      window.removeEventListener("keyup", up);
    };
  }, [apple]);
}
