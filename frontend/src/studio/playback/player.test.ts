import { describe, expect, it } from "vitest";
import { factoryDocument, factoryView } from "../model/factory";
import type { StudioState } from "../model/types";
import type { HitEvent } from "./events";
import { HitCache } from "./hitCache";
import { playMaterial } from "./material";
import { Player, RENDERING_STATUS, TRANSFER_STOPPED_STATUS } from "./player";
import { START_DELAY, type StepNotice } from "./sequencer";

/** A player over fake audio: renders wait for the test, the clock and the ticker are the test's. */
function harness({ transferPlaying = false } = {}) {
  const renders: { resolve: () => void; reject: (e: unknown) => void }[] = [];
  const started: HitEvent[] = [];
  const notices: StepNotice[] = [];
  const failures: unknown[] = [];
  const log = { status: "", silenced: 0, tickers: 0, transferStops: 0 };
  const transfer = { playing: transferPlaying };
  let tick: (() => void) | null = null;
  let now = 5;
  const state: StudioState = { doc: factoryDocument(), view: factoryView() };
  const cache = new HitCache<number>({
    render: () => new Promise((resolve, reject) => renders.push({ resolve: () => resolve(Float32Array.of(1)), reject })),
    keep: (samples) => samples[0],
    onBackgroundFailure: () => {},
  });
  const player = new Player<number, HitEvent>({
    clock: () => now,
    wake: () => Promise.resolve(),
    cache,
    output: { start: (event) => (started.push(event), event), choke: () => {}, cancel: () => {}, silenceAll: () => void log.silenced++ },
    ticker: {
      start: (callback) => {
        log.tickers++;
        tick = callback;
      },
      stop: () => void (tick = null),
    },
    material: (alone) => playMaterial(state, {}, alone),
    kit: () => state.doc.kit,
    onStep: (notice) => notices.push(notice),
    status: {
      show: (text) => void (log.status = text),
      clear: (text) => void (log.status === text && (log.status = "")),
    },
    failed: (error) => failures.push(error),
    transfer: {
      isPlaying: () => transfer.playing,
      stop: () => {
        if (!transfer.playing) return false;
        transfer.playing = false;
        log.transferStops++;
        return true;
      },
    },
  });
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  /** Lets every render finish, including those the first four let start. */
  const renderAll = async () => {
    for (let i = 0; i < 20; i++) {
      renders.splice(0).forEach((r) => r.resolve());
      await settle();
    }
  };
  const advance = (seconds: number) => {
    now += seconds;
    tick?.();
  };
  return { player, renders, started, notices, failures, log, transfer, renderAll, settle, advance, now: () => now };
}

describe("starting and stopping the player", () => {
  it("renders first, saying so, then plays the first step 60 ms after the output's clock", async () => {
    const { player, started, log, renderAll, settle } = harness();
    const starting = player.start();
    await settle();
    expect(player.getSnapshot()).toBe("preparing");
    expect(log.status).toBe(RENDERING_STATUS);
    await renderAll();
    await starting;
    expect(player.getSnapshot()).toBe("playing");
    expect(log.status).toBe("");
    expect(started[0].time).toBeCloseTo(5 + START_DELAY, 12);
  });

  it("starts at once and says nothing when every hit is ready", async () => {
    const { player, log, renderAll } = harness();
    const first = player.start();
    await renderAll();
    await first;
    player.stop();
    log.status = "Something else.";
    await player.start();
    expect(player.getSnapshot()).toBe("playing");
    expect(log.status).toBe("Something else.");
  });

  it("ignores a start while preparing, and plays only for the newest start after a stop", async () => {
    const { player, renders, log, renderAll, settle } = harness();
    const first = player.start();
    await settle();
    const rendersAsked = renders.length;
    void player.start();
    await settle();
    expect(renders).toHaveLength(rendersAsked);

    player.stop();
    expect(player.getSnapshot()).toBe("idle");
    expect(log.status).toBe("");
    const second = player.start();
    await renderAll();
    await Promise.all([first, second]);
    expect(player.getSnapshot()).toBe("playing");
    expect(log.tickers).toBe(1);
  });

  it("plays nothing when stopped while preparing", async () => {
    const { player, started, log, renderAll, settle } = harness();
    const starting = player.start();
    await settle();
    player.stop();
    await renderAll();
    await starting;
    expect([player.getSnapshot(), started.length, log.tickers, log.status]).toEqual(["idle", 0, 0, ""]);
  });

  it("plays nothing when a transfer started while preparing", async () => {
    const { player, started, transfer, renderAll, settle } = harness();
    const starting = player.start();
    await settle();
    transfer.playing = true;
    await renderAll();
    await starting;
    expect([player.getSnapshot(), started.length]).toEqual(["idle", 0]);
  });

  it("reports a failed render and stays stopped", async () => {
    const { player, renders, started, failures, log, settle } = harness();
    const starting = player.start();
    await settle();
    renders.shift()!.reject(new Error("synth gone"));
    for (let i = 0; i < 20; i++) {
      renders.splice(0).forEach((r) => r.resolve());
      await settle();
    }
    await starting;
    expect([player.getSnapshot(), started.length, log.status]).toEqual(["idle", 0, ""]);
    expect(failures).toEqual([new Error("synth gone")]);
  });

  it("stops a playing transfer first and says so once the sounds are ready", async () => {
    const { player, log, renderAll } = harness({ transferPlaying: true });
    const starting = player.start();
    await renderAll();
    await starting;
    expect([player.getSnapshot(), log.transferStops, log.status]).toEqual(["playing", 1, TRANSFER_STOPPED_STATUS]);
  });

  it("on stop, ends the ticks and the playhead, and silences everything only when asked", async () => {
    const { player, notices, log, renderAll, advance } = harness();
    const starting = player.start();
    await renderAll();
    await starting;
    advance(0.5);
    player.stop();
    expect(notices.at(-1)?.step).toBe(-1);
    const placed = notices.length;
    advance(0.5);
    expect(notices).toHaveLength(placed);
    expect(log.silenced).toBe(0);

    await player.start();
    player.stop({ silence: true });
    expect(log.silenced).toBe(1);
  });

  it("plays one pattern alone in place of the chain, and the chain again on a plain start", async () => {
    const { player, notices, renderAll, advance } = harness();
    const alone = player.playAlone(5);
    await renderAll();
    await alone;
    advance(0.1);
    expect(notices.filter((n) => n.step >= 0).map((n) => [n.patternNumber, n.chainIndex])).toContainEqual([5, -1]);
    expect(notices.every((n) => n.patternNumber === 5)).toBe(true);

    player.stop();
    notices.length = 0;
    const chain = player.start();
    await renderAll();
    await chain;
    expect(notices[0]).toMatchObject({ step: 0, patternNumber: 1, chainIndex: 0 });
  });
});
