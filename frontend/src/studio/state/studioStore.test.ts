import { describe, expect, it } from "vitest";
import { setParameter, renameSound } from "../actions/sound";
import { setSwing } from "../actions/patterns";
import { toggleStep } from "../actions/steps";
import { setMorph } from "../actions/view";
import { factoryDocument, factoryView } from "../model/factory";
import { UNDO_LIMIT } from "./history";
import { StudioStore } from "./studioStore";

/** A store on the factory state with a clock the test moves by hand. */
function storeWithClock() {
  let now = 1_000_000;
  const store = new StudioStore({ doc: factoryDocument(), view: factoryView() }, {}, () => now);
  return { store, advance: (ms: number) => (now += ms) };
}

const level = (store: StudioStore) => store.getState().doc.kit[0].left.level;

describe("undo merging", () => {
  it("makes twenty moves of one parameter within 800 ms of each other one step", () => {
    const { store, advance } = storeWithClock();
    const start = level(store);
    for (let i = 1; i <= 20; i++) {
      store.dispatch(setParameter, { key: "level", value: i / 40 });
      advance(700);
    }
    expect(level(store)).toBe(0.5);
    expect(store.undo()).toBe(true);
    expect(level(store)).toBe(start);
    expect(store.getSnapshot().canUndo).toBe(false);
  });

  it("records one step per change when two parameters alternate", () => {
    const { store, advance } = storeWithClock();
    for (let i = 1; i <= 6; i++) {
      store.dispatch(setParameter, { key: i % 2 ? "level" : "mix", value: i / 10 });
      advance(10);
    }
    let steps = 0;
    while (store.undo()) steps++;
    expect(steps).toBe(6);
  });

  it("splits a drag when more than 800 ms pass, and merges per end and per sound", () => {
    const { store, advance } = storeWithClock();
    store.dispatch(setParameter, { key: "level", value: 0.1 });
    advance(801);
    store.dispatch(setParameter, { key: "level", value: 0.2 });
    store.dispatch(setMorph, 0.5); // now editing end B: a different key
    store.dispatch(setParameter, { key: "level", value: 0.3 });
    let steps = 0;
    while (store.undo()) steps++;
    expect(steps).toBe(3);
  });

  it("starts a new step for a drag after an undo, and redo never discards it", () => {
    const { store, advance } = storeWithClock();
    const start = level(store);
    store.dispatch(setParameter, { key: "level", value: 0.1 });
    advance(100);
    store.undo();
    advance(100);
    store.dispatch(setParameter, { key: "level", value: 0.2 });
    expect(store.getSnapshot().canRedo).toBe(false);
    expect(store.undo()).toBe(true);
    expect(level(store)).toBe(start);
    expect(store.redo()).toBe(true);
    expect(level(store)).toBe(0.2);
  });

  it("empties redo on every undoable change, merged or not", () => {
    const { store } = storeWithClock();
    store.dispatch(setSwing, 3);
    store.dispatch(renameSound, { index: 0, name: "Boom" });
    store.undo();
    expect(store.getSnapshot().canRedo).toBe(true);
    store.dispatch(setSwing, 4);
    expect(store.getSnapshot().canRedo).toBe(false);
  });

  it("keeps at most 50 steps", () => {
    const { store } = storeWithClock();
    for (let i = 0; i < UNDO_LIMIT + 10; i++) store.dispatch(toggleStep, { sound: 2, step: 1 });
    let steps = 0;
    while (store.undo()) steps++;
    expect(steps).toBe(UNDO_LIMIT);
  });

  it("leaves selection and morph out of the history", () => {
    const { store } = storeWithClock();
    store.dispatch(setMorph, 0.7);
    expect(store.getSnapshot().canUndo).toBe(false);
    store.dispatch(renameSound, { index: 3, name: "  Clapper  " });
    store.undo();
    expect(store.getState().view.morph).toBe(0.7);
  });
});
