import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import type { RecycleStartupReport } from "../../shell/startup/backgroundJobs";
import { isLockedOut, type AppItemEntry, type LibraryClient, type Op } from "../client";
import type { AppStore } from "../bin";
import { bringAcross } from "./bringAcross";
import { repairFromJournal } from "./journalRepair";

// Once per launch: bring older deleted items across, settle what a crash left between the bin and
// each store, and purge what has been in the bin for over 30 days. Problems are logged and tried
// again at the next launch; none of them stops the app.

async function readJournal(client: LibraryClient): Promise<{ ops: Op[]; entries: AppItemEntry[] }> {
  const ops = await client.journalList();
  const entries = (await client.recycleList()).filter((entry): entry is AppItemEntry => entry.type === "app-item");
  return { ops, entries };
}

export async function reconcileRecycleBin(client: LibraryClient, stores: readonly AppStore[]): Promise<RecycleStartupReport> {
  let broughtAcross = 0;
  for (const store of stores) {
    try {
      broughtAcross += await bringAcross(client, store);
    } catch (error) {
      log.warn(`Recycle Bin recovery failed for ${store.name}: ${errorText(error)}`);
    }
  }

  try {
    const { ops, entries } = await readJournal(client);
    for (const store of stores) await repairFromJournal(client, store, entries, ops);
  } catch (error) {
    const verdict = isLockedOut(error) ? "skipped" : "failed";
    for (const store of stores) log.warn(`Recycle Bin recovery ${verdict} for ${store.name}: ${errorText(error)}`);
  }

  let purged = 0;
  try {
    purged = (await client.purgeExpired()).purged.length;
  } catch (error) {
    log.warn(`Recycle Bin purge failed: ${errorText(error)}`);
  }
  return { broughtAcross, purged };
}
