import { isShellTake } from "../../decode";
import type { ReceiveState } from "./receiveState";

// The shell keeps the samples of the takes it recorded until told to let them go. A take is let
// go once the receive side no longer holds it (Start Over, a fresh take after a result, a take
// set aside and then replaced); a take that never came to be held (one that read as nothing)
// is left to the shell, which makes room for new takes by dropping its oldest.

/** The shell takes `state` holds, by id. */
function shellTakeIds(state: ReceiveState): Set<number> {
  const held = state.setAside ? [...state.takes, state.setAside] : state.takes;
  return new Set(held.flatMap((take) => (isShellTake(take) ? [take.kept.takeId] : [])));
}

/** Calls `release` with every shell take that `state()` stops holding, from now on. */
export function releaseDroppedTakes(subscribe: (listener: () => void) => () => void, state: () => ReceiveState, release: (takeId: number) => void): () => void {
  let held = shellTakeIds(state());
  return subscribe(() => {
    const now = shellTakeIds(state());
    for (const id of held) if (!now.has(id)) release(id);
    held = now;
  });
}
