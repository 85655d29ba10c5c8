import { hasShell, invoke } from "../../ipc";

/**
 * Brings the main window to the front: shown if hidden, unminimised and focused. The shell's
 * window service has no "show" action yet; "plugin:window|show" is called for it and its absence
 * is tolerated, since unminimise and focus also bring a minimised window back.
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
