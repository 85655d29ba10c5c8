import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { KEYS } from "../../shell/prefs/keys";
import { useStorage } from "../../shell/prefs/storage";
import { DISCONNECTED_TEXT } from "../rules/inputErrors";
import { DEFAULT_INPUT_LABEL, UNNAMED_HINT, inputList, keepChoice, type RawInput } from "./inputList";
import { InputStore } from "./inputStore";
import type { InputSource } from "./inputSource";

describe("input list", () => {
  it.each([
    ["adds Default Input when none is named default", [{ id: "a", label: "USB Mic" }], [null, "a"], false],
    ["keeps the system's own default", [{ id: "default", label: "Default" }, { id: "a", label: "USB Mic" }], ["default", "a"], false],
    ["names unnamed inputs and says so", [{ id: "a", label: "" }, { id: "b", label: " " }], [null, "a", "b"], true],
    ["an empty list has only the default", [], [null], false],
  ])("%s", (_name, raw, ids, unnamed) => {
    const list = inputList(raw as RawInput[]);
    expect(list.options.map((o) => o.id)).toEqual(ids);
    expect(list.unnamed).toBe(unnamed);
    if (ids[0] === null) expect(list.options[0].label).toBe(DEFAULT_INPUT_LABEL);
  });

  const options = (...ids: string[]) => ids.map((id) => ({ id, label: id }));
  it.each([
    ["keeps a chosen input that is still there", "b", options("a", "b", "c"), options("c", "b"), { chosenId: "b", disconnected: false }],
    ["chooses the next one when it vanished", "b", options("a", "b", "c"), options("a", "c"), { chosenId: "c", disconnected: true }],
    ["chooses the first when nothing after it is left", "c", options("a", "b", "c"), options("a", "b"), { chosenId: "a", disconnected: true }],
    ["keeps the default always", null, options("a"), options("b"), { chosenId: null, disconnected: false }],
  ])("%s", (_name, chosen, before, after, choice) => {
    expect(keepChoice(chosen, before, after)).toEqual(choice);
  });
});

class FakeSource implements InputSource {
  inputs: RawInput[] = [];
  denied = false;
  reads = 0;
  changed: (() => void) | null = null;
  async list() {
    this.reads++;
    return this.inputs;
  }
  watch(changed: () => void) {
    this.changed = changed;
    return () => (this.changed = null);
  }
  async permissionDenied() {
    return this.denied;
  }
}

describe("InputStore", () => {
  let stored: Map<string, string>;
  beforeEach(() => {
    stored = new Map();
    useStorage({ getItem: (k) => stored.get(k) ?? null, setItem: (k, v) => void stored.set(k, v), removeItem: (k) => void stored.delete(k) });
  });
  afterEach(() => useStorage(undefined));

  it("doesn't read the list on its own while the microphone is refused, but does on Rescan", async () => {
    const source = new FakeSource();
    const store = new InputStore(source);
    stored.set(KEYS.micDenied, "1");
    await store.refresh();
    source.denied = true;
    stored.clear();
    await store.refresh();
    expect(source.reads).toBe(0);
    await store.rescan();
    expect(source.reads).toBe(1);
  });

  it("moves to the next input when the chosen one is unplugged, and says so", async () => {
    const source = new FakeSource();
    source.inputs = [
      { id: "a", label: "A" },
      { id: "b", label: "B" },
    ];
    const store = new InputStore(source);
    const stop = store.watch();
    await store.refresh();
    store.choose("a");
    source.inputs = [{ id: "b", label: "B" }];
    source.changed!();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(store.getSnapshot()).toMatchObject({ chosenId: "b", notice: DISCONNECTED_TEXT });
    stop();
  });

  it("shows the unnamed-inputs hint", async () => {
    const source = new FakeSource();
    source.inputs = [{ id: "x", label: "" }];
    const store = new InputStore(source);
    await store.rescan();
    expect(store.getSnapshot().hint).toBe(UNNAMED_HINT);
  });

  it("reads a format error on a vanished input as Audio Input Disconnected", async () => {
    const source = new FakeSource();
    source.inputs = [{ id: "a", label: "A" }];
    const store = new InputStore(source);
    await store.rescan();
    store.choose("a");
    const overconstrained = Object.assign(new Error("no such device"), { name: "OverconstrainedError" });
    expect((await store.explainStartError(overconstrained))?.title).toBe("Audio Input Not Compatible");
    source.inputs = [];
    expect(await store.explainStartError(overconstrained)).toBe(DISCONNECTED_TEXT);
  });
});
