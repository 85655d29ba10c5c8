import { log } from "../shell/log";
import { factoryDocument, factoryView } from "./model/factory";
import { snapshotOf } from "./model/snapshot";
import type { StudioSnapshot } from "./model/types";
import { loadReceived, type DecodedTransfer } from "./actions/received";
import { seedHouseKit } from "./houseKitSeed";
import { readSessionWithin, RESTORE_LIMIT_MS, SessionAutosave, keepAside } from "./persistence/sessionKeeper";
import { StudioStore, type StudioEvents } from "./state/studioStore";

/** The Studio as the pages use it: its store, its saving, and what other pages may ask of it. */
export interface StudioApp {
  readonly store: StudioStore;
  readonly autosave: SessionAutosave;
  /** The whole state as a snapshot, for sending and saving. */
  currentSnapshot(): StudioSnapshot;
  /** Loads what the device sent; the status line says what arrived. */
  loadReceived(result: DecodedTransfer): void;
}

let ready: Promise<StudioApp> | null = null;

/**
 * The one Studio of the app, offered once its session is restored (or the store was too slow,
 * after 5 seconds). `events` connects the status line and the undo toasts; the first caller's
 * events are the ones used.
 */
export function studioReady(events: StudioEvents = {}): Promise<StudioApp> {
  ready ??= startStudio(events);
  return ready;
}

async function startStudio(events: StudioEvents): Promise<StudioApp> {
  const store = new StudioStore({ doc: factoryDocument(), view: factoryView() }, events);
  let houseKitPending = false;
  const autosave = new SessionAutosave(store, () => houseKitPending);
  const reading = await readSessionWithin(RESTORE_LIMIT_MS);

  if (reading === "slow") {
    log.warn("studio session: storage is slow; continuing without autosave");
    autosave.switchOff("slow");
  } else if (reading.kind === "failed") {
    log.error(`studio session: couldn't read the saved session: ${String(reading.error)}`);
    autosave.switchOff("unreadable");
  } else if (reading.kind === "unusable") {
    try {
      await keepAside();
      log.warn("studio session: the saved session was unusable; kept a copy and started from the House Kit");
    } catch (error) {
      log.error(`studio session: couldn't keep a copy of the unusable session: ${String(error)}`);
      autosave.switchOff("unreadable");
    }
  } else if (reading.kind === "usable") {
    store.replaceQuietly(reading.state);
    houseKitPending = reading.houseKitPending;
  } else {
    houseKitPending = true;
  }

  autosave.start();
  performance.mark("studio-session-restored");
  if (houseKitPending) {
    void seedHouseKit().then((added) => {
      if (!added) return;
      houseKitPending = false;
      autosave.schedule();
    });
  }
  return {
    store,
    autosave,
    currentSnapshot: () => snapshotOf(store.getState().doc),
    loadReceived: (result) => void store.dispatch(loadReceived, result),
  };
}
