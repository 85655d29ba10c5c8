import { log } from "../../shell/log";
import { transferPlayer } from "../player/appTransferPlayer";
import { handOverGone, storedLibraryItem } from "./libraryHandOver";
import { renderTransfer } from "./renderTransfer";
import { SendStore } from "./sendStore";

let store: SendStore | null = null;

/** The Transfer page's send dialog store, wired to the back end, the transfer player and the Library. */
export function sendSession(): SendStore {
  store ??= new SendStore({
    render: (request) => renderTransfer(request),
    play: (samples, rate) => transferPlayer().play(samples, rate),
    stopPlaying: () => transferPlayer().stop(),
    itemExists: async (id) => (await storedLibraryItem(id)) !== null,
    itemGone: handOverGone,
    every: (ms, tick) => {
      const timer = setInterval(tick, ms);
      return () => clearInterval(timer);
    },
    now: () => performance.now(),
    logError: (line) => log.error(line),
  });
  return store;
}
