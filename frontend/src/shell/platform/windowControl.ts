import { hasShell, invoke } from "../../ipc";

/**
 * Brings the main window to the front: shown if hidden (the tray can hide it), unminimised and
 * focused. A step that fails is logged and the others still run.
 */
export async function bringWindowToFront(): Promise<void> {
  if (!hasShell()) {
    window.focus();
    return;
  }
  for (const action of ["plugin:window|show", "plugin:window|unminimize", "plugin:window|set_focus"]) {
    await invoke(action).catch((error: unknown) => console.warn(`${action} failed:`, error));
  }
}
