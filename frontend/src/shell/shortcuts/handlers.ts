import type { ShortcutAction } from "./shortcuts";

// Pages register what their shortcuts do while they are shown (the Studio's play, preview,
// undo and redo); the frame registers the global ones.

type Handler = () => void;
const handlers = new Map<ShortcutAction, Handler[]>();

/** Makes `handler` the current one for `action` until the returned function is called. */
export function onShortcut(action: ShortcutAction, handler: Handler): () => void {
  const list = handlers.get(action) ?? [];
  list.push(handler);
  handlers.set(action, list);
  return () => {
    const current = handlers.get(action) ?? [];
    handlers.set(action, current.filter((h) => h !== handler));
  };
}

/** Runs the latest handler of `action`; returns whether there was one. */
export function runShortcut(action: ShortcutAction): boolean {
  const list = handlers.get(action);
  const handler = list?.[list.length - 1];
  if (!handler) return false;
  handler();
  return true;
}
