import { notify } from "../../shell/actions/notify";
import { errorText } from "../../shell/actions/runAction";
import { log } from "../../shell/log";
import { restoreWithToasts, type AppStores } from "../bin";
import { latestReply, PluginError, STALE, type LibraryClient, type Op, type RecycleEntry } from "../client";
import { binRows, emptyBinIds, type BinRow } from "./binRows";
import { emptyBinResult } from "./binTexts";
import { say } from "./binToasts";

// The Recycle Bin page's state and actions, outside React. The list is read again whenever the
// library says the bin or the journal changed; older replies never overwrite newer ones.

export type BinView =
  | { status: "opening" }
  | { status: "open-failed"; error: string }
  | { status: "read-failed" }
  | { status: "ready"; rows: BinRow[]; bytes: number };

export interface BinSnapshot {
  view: BinView;
  /** Entries with an action under way. */
  pending: ReadonlySet<string>;
}

export interface BinContext {
  stores: AppStores;
  po33PagesOn: () => boolean;
  now: () => number;
}

/** What Empty Bin will do, fixed when its question is asked. */
export interface EmptyPlan {
  ids: string[];
  pinned: number;
}

interface Listing {
  entries: RecycleEntry[];
  unsettled: Op[];
}

export class BinPageModel {
  private snapshot: BinSnapshot = { view: { status: "opening" }, pending: new Set() };
  private readonly listeners = new Set<() => void>();
  private readonly latest = latestReply<Listing>();
  private client: LibraryClient | null = null;
  private listing: Listing | null = null;
  private reloadQueued = false;

  constructor(
    private readonly open: () => Promise<LibraryClient>,
    private readonly context: BinContext,
  ) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly getSnapshot = (): BinSnapshot => this.snapshot;

  /** Opens the client, listens for changes and reads the bin; returns the function that stops listening. */
  start(): () => void {
    let offs: (() => void)[] = [];
    let stopped = false;
    this.open().then(
      (client) => {
        if (stopped) return;
        this.client = client;
        offs = [client.on("recycle-changed", () => this.queueReload()), client.on("journal-changed", () => this.queueReload())];
        void this.reload();
      },
      (error: unknown) => {
        log.error(`[open Recycle Bin] ${errorText(error)}`);
        this.update({ view: { status: "open-failed", error: errorText(error) } });
      },
    );
    return () => {
      stopped = true;
      offs.forEach((off) => off());
    };
  }

  async reload(): Promise<void> {
    const client = this.client;
    if (!client) return;
    try {
      const listing = await this.latest(async () => {
        const [entries, unsettled] = await Promise.all([client.recycleList(), client.journalList(true)]);
        return { entries, unsettled };
      });
      if (listing === STALE) return;
      this.listing = listing;
      this.refreshRows();
    } catch (error) {
      log.error(`[read Recycle Bin] ${errorText(error)}`);
      this.update({ view: { status: "read-failed" } });
    }
  }

  /** Recomputes the rows from the last listing, e.g. after the PO-33 pages were switched. */
  refreshRows(): void {
    if (!this.listing) return;
    const { stores, po33PagesOn, now } = this.context;
    const rows = binRows(this.listing.entries, this.listing.unsettled, {
      now: now(),
      po33PagesOn: po33PagesOn(),
      placeOf: (entry) => stores.get(entry.item.origin.appStore)?.place(entry) ?? entry.item.origin.appStore,
    });
    this.update({ view: { status: "ready", rows, bytes: rows.reduce((sum, row) => sum + row.bytes, 0) } });
  }

  async restore(row: BinRow): Promise<void> {
    await this.acting(row, () => restoreWithToasts(this.requireClient(), this.context.stores, row.entry));
  }

  async setPinned(row: BinRow, pinned: boolean): Promise<void> {
    await this.acting(row, async () => {
      try {
        await this.requireClient().pin(row.entry.id, pinned);
      } catch (error) {
        log.error(`[${pinned ? "pin" : "unpin"}] ${errorText(error)}`);
        say(pinned ? "I couldn’t pin that." : "I couldn’t unpin that.", "red");
      }
    });
  }

  async deleteForGood(row: BinRow): Promise<void> {
    await this.acting(row, async () => {
      try {
        await this.requireClient().deleteEntry(row.entry.id);
        say(`Deleted “${row.name}” for good.`, "green");
      } catch (error) {
        log.error(`[delete permanently] ${errorText(error)}`);
        if (error instanceof PluginError && error.code === "held") {
          notify(`I couldn’t delete “${row.name}” yet.`, "A restore that hasn’t finished still needs it. Try again once it has.", "red");
        } else say(`I couldn’t delete “${row.name}” yet.`, "red");
      }
    });
  }

  /** The shown entries Empty Bin would delete, and how many pinned ones stay. */
  emptyPlan(): EmptyPlan {
    const view = this.snapshot.view;
    const rows = view.status === "ready" ? view.rows : [];
    return { ids: emptyBinIds(rows), pinned: rows.filter((row) => row.pinned).length };
  }

  /** Deletes exactly the planned entries for good; what the page never showed is never sent. */
  async emptyBin(plan: EmptyPlan): Promise<void> {
    if (plan.ids.length === 0) return;
    try {
      const [done, ...stays] = emptyBinResult(await this.requireClient().empty(plan.ids));
      if (stays.length > 0) notify(done, stays.join(" "), "yellow");
      else say(done, "green");
    } catch (error) {
      log.error(`[empty Recycle Bin] ${errorText(error)}`);
      say("I couldn’t empty the Recycle Bin. Try again.", "red");
    }
  }

  private requireClient(): LibraryClient {
    if (!this.client) throw new Error("the Recycle Bin is not open");
    return this.client;
  }

  private queueReload(): void {
    if (this.reloadQueued) return;
    this.reloadQueued = true;
    queueMicrotask(() => {
      this.reloadQueued = false;
      void this.reload();
    });
  }

  private async acting(row: BinRow, action: () => Promise<unknown>): Promise<void> {
    const id = row.entry.id;
    this.update({ pending: new Set([...this.snapshot.pending, id]) });
    try {
      await action();
    } finally {
      const pending = new Set(this.snapshot.pending);
      pending.delete(id);
      this.update({ pending });
    }
  }

  private update(change: Partial<BinSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}
