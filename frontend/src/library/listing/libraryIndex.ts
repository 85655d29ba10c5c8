import { log } from "../../shell/log";
import { listed, summaryOf, type ItemSummary, type ListedItem } from "../page/itemSummary";
import { listingDiff } from "../page/listingDiff";
import { readListing, writeListing, type Listing } from "./listingRecord";
import { readRecords, storedIds } from "./storeReads";

// The Library page's view of the "library" store, kept in memory for the life of the app: the
// summary of every live item, read once from the stored listing and brought up to date with the
// store whenever the page asks (ids the listing lacks are read, ids gone leave it). The page's
// own changes go straight in, so the list never waits on the store.

export interface IndexView {
  readonly items: readonly ListedItem[];
  /** "loading" until the stored listing has been read, "failed" when the store can't be read. */
  readonly state: "loading" | "ready" | "failed";
  /** While records new to the list are read: how many of how many. */
  readonly reading: { readonly done: number; readonly total: number } | null;
  /** Whether the list has been checked against the store at least once since the app started. */
  readonly checked: boolean;
}

export interface IndexStorage {
  readListing(): Promise<Listing | null>;
  writeListing(listing: Listing): Promise<void>;
  storedIds(): Promise<string[]>;
  readRecords(ids: readonly string[], onBatch: (records: unknown[]) => void): Promise<void>;
}

const STORE_IO: IndexStorage = { readListing, writeListing, storedIds, readRecords };

// While thousands of records are read, the list is shown again at most this often: each showing
// sorts the whole list.
const READING_REFRESH_MS = 700;

const afterNextFrame = () =>
  new Promise<void>((resolve) => {
    if (typeof requestAnimationFrame === "undefined") resolve();
    else requestAnimationFrame(() => setTimeout(resolve, 0));
  });

export class LibraryIndex {
  private readonly entries = new Map<string, ListedItem>();
  private readonly hidden = new Set<string>();
  private readonly changedMeanwhile = new Set<string>();
  private readonly listeners = new Set<() => void>();
  private view: IndexView = { items: [], state: "loading", reading: null, checked: false };
  private opening: Promise<void> | null = null;
  private refreshing: Promise<void> | null = null;
  private refreshAgain = false;
  private saveQueued = false;

  constructor(private readonly io: IndexStorage = STORE_IO) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getSnapshot = (): IndexView => this.view;

  /** Reads the stored listing once, without looking at the store: the list is then ready to show. */
  warm(): Promise<void> {
    this.opening ??= this.readStoredListing();
    return this.opening;
  }

  /**
   * Reads the stored listing the first time, then brings the list up to date with the store —
   * after the next frame, so that the list read from the listing is drawn first.
   */
  open(): Promise<void> {
    return this.warm().then(afterNextFrame).then(() => this.refresh());
  }

  /** Brings the list up to date with the store; calls made meanwhile run once more after it. */
  refresh(): Promise<void> {
    if (this.refreshing) {
      this.refreshAgain = true;
      return this.refreshing;
    }
    this.refreshing = (async () => {
      try {
        do {
          this.refreshAgain = false;
          await this.refreshOnce();
        } while (this.refreshAgain);
      } catch (error) {
        log.error(`Library list: couldn't read the library: ${String(error)}`);
        // What the stored listing showed stays up; with nothing to show, the page says so.
        this.publish({ state: this.entries.size === 0 ? "failed" : "ready", reading: null });
        throw error;
      } finally {
        this.refreshing = null;
      }
    })();
    return this.refreshing;
  }

  /** Takes in a record the page has just written. */
  put(record: unknown): void {
    const summary = summaryOf(record);
    const id = (record as { id?: unknown }).id;
    if (typeof id !== "string") return;
    this.changedMeanwhile.add(id);
    this.entries.delete(id);
    this.hidden.delete(id);
    if (summary) this.entries.set(id, listed(summary));
    else this.hidden.add(id);
    this.changed();
  }

  /** Forgets a record the page has just removed from the store. */
  drop(id: string): void {
    this.changedMeanwhile.add(id);
    if (!this.entries.delete(id) && !this.hidden.delete(id)) return;
    this.changed();
  }

  private async readStoredListing(): Promise<void> {
    const started = performance.now();
    try {
      const listing = await this.io.readListing();
      for (const summary of listing?.items ?? []) this.entries.set(summary.id, listed(summary));
      for (const id of listing?.hidden ?? []) this.hidden.add(id);
    } catch (error) {
      // Without its listing the list is rebuilt from the store itself, only more slowly.
      log.warn(`Library list: couldn't read the stored listing: ${String(error)}`);
    }
    // For the window benchmark: how long reading the listing took, and when it was shown.
    performance.measure("library-listing-read", { start: started });
    this.publish({ items: [...this.entries.values()], state: "ready" });
    performance.mark("library-listing-shown");
  }

  private async refreshOnce(): Promise<void> {
    this.changedMeanwhile.clear();
    const stored = await this.io.storedIds();
    const known = new Set([...this.entries.keys(), ...this.hidden]);
    const { unseen, gone } = listingDiff(known, stored, this.changedMeanwhile);
    for (const id of gone) {
      this.entries.delete(id);
      this.hidden.delete(id);
    }
    if (unseen.length > 0) await this.readUnseen(unseen);
    if (gone.length > 0 || unseen.length > 0) this.changed();
    if (this.view.state !== "ready" || !this.view.checked) this.publish({ state: "ready", checked: true });
  }

  private async readUnseen(ids: readonly string[]): Promise<void> {
    let done = 0;
    let shownAt = performance.now();
    this.publish({ reading: { done, total: ids.length } });
    await this.io.readRecords(ids, (records) => {
      for (const record of records) {
        const id = (record as { id?: unknown }).id;
        if (typeof id !== "string" || this.changedMeanwhile.has(id)) continue;
        const summary = summaryOf(record);
        if (summary) this.entries.set(id, listed(summary));
        else this.hidden.add(id);
      }
      done = Math.min(ids.length, done + records.length);
      if (performance.now() - shownAt >= READING_REFRESH_MS) {
        shownAt = performance.now();
        this.publish({ items: [...this.entries.values()], reading: { done, total: ids.length } });
      }
    });
    this.publish({ reading: null });
  }

  private changed(): void {
    this.publish({ items: [...this.entries.values()] });
    this.queueSave();
  }

  // One write of the listing for every change made in the same task.
  private queueSave(): void {
    if (this.saveQueued) return;
    this.saveQueued = true;
    setTimeout(() => {
      this.saveQueued = false;
      const listing = { items: [...this.entries.values()].map((entry) => entry.summary as ItemSummary), hidden: [...this.hidden] };
      this.io.writeListing(listing).catch((error: unknown) => log.warn(`Library list: couldn't store the listing: ${String(error)}`));
    }, 0);
  }

  private publish(change: Partial<IndexView>): void {
    this.view = { ...this.view, ...change };
    for (const listener of this.listeners) listener();
  }
}

/** The one list of the app. */
export const libraryIndex = new LibraryIndex();
