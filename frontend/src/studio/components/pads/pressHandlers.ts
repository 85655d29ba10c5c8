import type { KeyboardEvent, PointerEvent } from "react";

// Keys and pads act when pressed and when let go, not on click, so that they can be held. A
// pointer is captured so that letting go outside the control still counts; Enter and Space press
// them from the keyboard (and never reach the page's own Space shortcut).

const PRESS_KEYS = new Set(["Enter", " "]);

export function pressHandlers(onDown: (shift: boolean) => void, onUp: () => void) {
  return {
    onPointerDown: (event: PointerEvent<HTMLElement>) => {
      if (event.button !== 0) return;
      event.currentTarget.setPointerCapture(event.pointerId);
      onDown(event.shiftKey);
    },
    onPointerUp: onUp,
    onPointerCancel: onUp,
    onContextMenu: (event: { preventDefault(): void }) => event.preventDefault(),
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      if (!PRESS_KEYS.has(event.key)) return;
      event.preventDefault();
      event.stopPropagation();
      if (!event.repeat) onDown(event.shiftKey);
    },
    onKeyUp: (event: KeyboardEvent<HTMLElement>) => {
      if (!PRESS_KEYS.has(event.key)) return;
      event.preventDefault();
      event.stopPropagation();
      onUp();
    },
  };
}
