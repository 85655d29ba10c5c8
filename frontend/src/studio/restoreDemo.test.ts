import { describe, expect, it } from "vitest";
import type { LibraryItem } from "../library/items";
import type { UndoOffer } from "./actions/action";
import { factoryDocument, factoryView } from "./model/factory";
import type { StudioSnapshot } from "./model/types";
import { restoreDemo, saveThenRestoreDemo, SAVE_FAILED } from "./restoreDemo";
import { StudioStore } from "./state/studioStore";

const NOW = new Date(2026, 11, 15, 9, 5);

/** A Studio the user has changed: a one-pattern chain, swing 7 and sound 3 muted. */
function changedStudio() {
  const statuses: string[] = [];
  const offers: UndoOffer[] = [];
  const muted = factoryView().muted.map((_, i) => i === 2);
  const store = new StudioStore(
    { doc: { ...factoryDocument(), chain: [5], swing: 7 }, view: { ...factoryView(), muted } },
    { status: (text) => statuses.push(text), offer: (offer) => offers.push(offer) },
  );
  return { store, statuses, offers };
}

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("Restore Demo Kit", () => {
  it("saves the Studio as it was, restores only once the save is done, and offers the undo", async () => {
    const { store, statuses, offers } = changedStudio();
    const saving = deferred();
    const saved: LibraryItem[] = [];
    const outcome = saveThenRestoreDemo(store, (item) => (saved.push(item), saving.promise), NOW);

    expect(store.getState().doc.chain).toEqual([5]);
    saving.resolve();
    await expect(outcome).resolves.toEqual({
      restored: true,
      message: "Saved “Before Demo Kit 15 Dec 2026, 09:05” to the Library and restored the House Kit.",
    });

    expect(saved).toHaveLength(1);
    expect(saved[0]).toMatchObject({ type: "snapshot", name: "Before Demo Kit 15 Dec 2026, 09:05" });
    expect((saved[0].data as StudioSnapshot).patternChain).toEqual([4]);
    expect((saved[0].data as StudioSnapshot).swing).toBe(7);

    const { doc, view } = store.getState();
    expect(doc).toEqual(factoryDocument());
    expect(view.muted.some(Boolean)).toBe(false);
    expect(statuses[statuses.length - 1]).toBe("Saved “Before Demo Kit 15 Dec 2026, 09:05” to the Library and restored the House Kit.");
    expect(offers.map((o) => o.message)).toEqual(["Restored the House Kit."]);
    expect(store.applyOffer(offers[0])).toBe(true);
    expect(store.getState().doc.chain).toEqual([5]);
  });

  it("restores nothing when the save fails", async () => {
    const { store, statuses, offers } = changedStudio();
    const before = store.getState();
    const outcome = await saveThenRestoreDemo(store, () => Promise.reject(new Error("QuotaExceededError")), NOW);
    expect(outcome).toEqual({ restored: false, message: SAVE_FAILED });
    expect(store.getState()).toBe(before);
    expect(statuses).toEqual([SAVE_FAILED]);
    expect(offers).toEqual([]);
    expect(store.getSnapshot().canUndo).toBe(false);
  });

  it("restores straight away without saving", () => {
    const { store, offers } = changedStudio();
    expect(restoreDemo(store)).toEqual({ restored: true, message: "Restored the House Kit." });
    expect(store.getState().doc).toEqual(factoryDocument());
    expect(offers).toHaveLength(1);
  });
});
