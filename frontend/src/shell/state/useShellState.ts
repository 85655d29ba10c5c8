import { useEffect, useState } from "react";
import { WINDOW_EVENTS } from "../prefs/keys";
import { readShellState, type ShellState } from "./shellState";

const RECOMPUTE_ON = [WINDOW_EVENTS.devicesChanged, WINDOW_EVENTS.featureFlagsChanged, WINDOW_EVENTS.accessibilityChanged, "storage"];

/** The shell state, read again whenever a preference event fires or another window changes storage. */
export function useShellState(): [ShellState, () => void] {
  const [state, setState] = useState(readShellState);
  useEffect(() => {
    const refresh = () => setState(readShellState());
    for (const name of RECOMPUTE_ON) window.addEventListener(name, refresh);
    return () => {
      for (const name of RECOMPUTE_ON) window.removeEventListener(name, refresh);
    };
  }, []);
  return [state, () => setState(readShellState())];
}
