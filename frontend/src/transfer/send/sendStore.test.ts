import { describe, expect, it } from "vitest";
import { UserFacingError } from "../../shell/actions/userFacingError";
import type { PlayEnd } from "../player/output";
import type { RenderRequest } from "./renderRequest";
import { SendStore, type SendDeps } from "./sendStore";
import { litKeys, mmss } from "./sendTexts";

const RATE = 44100;

const kit: RenderRequest = { kind: "kit", what: "Kit", command: "po32_render_kit", args: {}, fileName: "po32-kit.wav", notes: [] };
const item: RenderRequest = { ...kit, what: "Dusty", itemId: "k1", fileName: "po32-kit-dusty.wav" };

/** A world the store runs in: renders, plays and ticks the test settles by hand. */
function harness(seconds = 30) {
  let now = 0;
  let tick: (() => void) | null = null;
  let renderDone: { resolve: (pcm: Float32Array) => void; reject: (e: unknown) => void } | null = null;
  let finish: (end: PlayEnd) => void = () => undefined;
  const calls = { plays: 0, stops: 0, gone: [] as string[], logged: [] as string[] };
  const items = new Set(["k1"]);
  let position = 0;
  const deps: SendDeps = {
    render: () => new Promise((resolve, reject) => (renderDone = { resolve, reject })),
    play: () => {
      calls.plays++;
      return { position: async () => position, ended: new Promise<PlayEnd>((resolve) => (finish = resolve)) };
    },
    stopPlaying: () => {
      calls.stops++;
      finish({ reason: "stopped" });
    },
    itemExists: async (id) => items.has(id),
    itemGone: (_id, name) => calls.gone.push(name),
    every: (_ms, fn) => {
      tick = fn;
      return () => (tick = null);
    },
    now: () => now,
    logError: (line) => calls.logged.push(line),
  };
  const store = new SendStore(deps);
  const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
  return {
    store,
    calls,
    items,
    flush,
    rendered: async () => {
      renderDone?.resolve(new Float32Array(Math.round(seconds * RATE)));
      await flush();
    },
    renderFails: async (error: unknown) => {
      renderDone?.reject(error);
      await flush();
    },
    /** The player reports `at` seconds, `at` seconds after the play started. */
    reportAt: async (at: number) => {
      position = at;
      now = at * 1000;
      tick?.();
      await flush();
    },
    advance: (ms: number) => (now += ms),
    finish: async (end: PlayEnd) => {
      finish(end);
      await flush();
    },
  };
}

describe("SendStore", () => {
  it("renders at once, then plays to the end", async () => {
    const h = harness(30);
    h.store.open(() => kit, kit);
    expect(h.store.getSnapshot()).toMatchObject({ open: true, phase: "ready", pcm: null });
    await h.rendered();
    expect(h.store.total).toBe(30);
    void h.store.play();
    await h.flush();
    expect(h.store.getSnapshot().phase).toBe("sending");
    await h.reportAt(3.2);
    expect(h.store.getSnapshot().elapsed).toBe(3.2);
    await h.reportAt(31);
    expect(h.store.getSnapshot().elapsed).toBe(30);
    await h.finish({ reason: "done" });
    expect(h.store.getSnapshot()).toMatchObject({ phase: "done", elapsed: 30 });
  });

  it("Stop at 12.4 s of a 30 s send says it stopped at 0:12", async () => {
    const h = harness(30);
    h.store.open(() => kit, kit);
    await h.rendered();
    void h.store.play();
    await h.flush();
    await h.reportAt(12.25);
    h.advance(150);
    h.store.stop();
    await h.flush();
    const state = h.store.getSnapshot();
    expect(state.phase).toBe("stopped");
    expect(state.elapsed).toBeCloseTo(12.4, 5);
    expect(`Stopped at ${mmss(state.elapsed)}.`).toBe("Stopped at 0:12.");
    expect(h.calls.stops).toBe(1);
  });

  it("ends at stopped when something else stops the transfer", async () => {
    const h = harness(10);
    h.store.open(() => kit, kit);
    await h.rendered();
    void h.store.play();
    await h.flush();
    await h.finish({ reason: "stopped" });
    expect(h.store.getSnapshot().phase).toBe("stopped");
  });

  it.each([
    { name: "a failed render", fail: (h: ReturnType<typeof harness>) => h.renderFails(new Error("boom")), text: "I couldn't send the kit. Check your audio output is working and try again." },
    { name: "a playback failure", fail: async (h: ReturnType<typeof harness>) => (await h.rendered(), void h.store.play(), await h.flush(), h.finish({ reason: "failed", message: "sink gone" })), text: "I couldn't send the kit. Check your audio output is working and try again." },
  ])("fails on $name with the send message, logged with the label", async ({ fail, text }) => {
    const h = harness(10);
    h.store.open(() => kit, kit);
    await fail(h);
    expect(h.store.getSnapshot()).toMatchObject({ phase: "failed", error: text });
    expect(h.calls.logged[0]).toMatch(/^\[Send Kit\] (boom|sink gone)$/);
  });

  it("Try Again renders again after a failed render", async () => {
    const h = harness(10);
    h.store.open(() => kit, kit);
    await h.renderFails(new Error("boom"));
    h.store.retry();
    expect(h.store.getSnapshot()).toMatchObject({ phase: "ready", pcm: null, error: null });
    await h.rendered();
    expect(h.store.total).toBe(10);
  });

  it("opens at failed with the reason when the request cannot be made, and Try Again makes it anew", async () => {
    const h = harness();
    let empty = true;
    const build = () => {
      if (empty) throw new UserFacingError("Pattern 4 is empty. Turn some steps on first.");
      return { ...kit, kind: "pattern" as const, what: "Pattern 4" };
    };
    h.store.open(build, { kind: "pattern", what: "Pattern 4" });
    expect(h.store.getSnapshot()).toMatchObject({ open: true, phase: "failed", error: "Pattern 4 is empty. Turn some steps on first." });
    empty = false;
    h.store.retry();
    await h.rendered();
    expect(h.store.getSnapshot()).toMatchObject({ phase: "ready", what: "Pattern 4", error: null });
    expect(h.store.total).toBe(30);
  });

  it("closing while sending stops the transfer", async () => {
    const h = harness(10);
    h.store.open(() => kit, kit);
    await h.rendered();
    void h.store.play();
    await h.flush();
    h.store.close();
    expect(h.calls.stops).toBe(1);
    expect(h.store.getSnapshot().open).toBe(false);
  });

  it("drops a render that finishes after the dialog closed", async () => {
    const h = harness(10);
    h.store.open(() => kit, kit);
    h.store.close();
    await h.rendered();
    expect(h.store.getSnapshot()).toMatchObject({ open: false, pcm: null });
  });

  it("a deleted library item is neither played nor exported, and the dialog ends", async () => {
    for (const act of [(s: SendStore) => s.play(), (s: SendStore) => s.exportable()]) {
      const h = harness(10);
      h.store.open(() => item, item);
      await h.rendered();
      h.items.delete("k1");
      const result = await act(h.store);
      expect(result ?? null).toBeNull();
      expect(h.calls.plays).toBe(0);
      expect(h.calls.gone).toEqual(["Dusty"]);
      expect(h.store.getSnapshot().open).toBe(false);
    }
  });

  it("exports the rendered signal under the request's file name", async () => {
    const h = harness(2);
    h.store.open(() => item, item);
    await h.rendered();
    const exported = await h.store.exportable();
    expect(exported?.fileName).toBe("po32-kit-dusty.wav");
    expect(exported?.pcm.length).toBe(2 * RATE);
  });
});

describe("progress texts", () => {
  it.each([
    [0, "0:00"],
    [12.4, "0:12"],
    [59.99, "0:59"],
    [61, "1:01"],
    [600, "10:00"],
  ])("%s s reads %s", (seconds, text) => {
    expect(mmss(seconds)).toBe(text);
  });

  it.each([
    [0, 30, 0],
    [1.87, 30, 0],
    [1.875, 30, 1],
    [15, 30, 8],
    [29.9, 30, 15],
    [30, 30, 16],
    [40, 30, 16],
  ])("%s s of %s s lights %s keys", (elapsed, total, keys) => {
    expect(litKeys(elapsed, total)).toBe(keys);
  });
});
