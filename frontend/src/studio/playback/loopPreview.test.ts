import { describe, expect, it } from "vitest";
import { LoopPreview } from "./loopPreview";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A loop on a fake clock; `playAt` lists when each sound started. */
function harness({ beatMs = 500, holdRenders = false } = {}) {
  let now = 1000;
  let timer: { run: () => void; at: number } | null = null;
  const state = { beatMs, busy: false, sequencerStops: 0 };
  const playAt: number[] = [];
  const silenced: number[] = [];
  const pending: (() => void)[] = [];
  const loop = new LoopPreview<number>({
    now: () => now,
    setTimer: (run, ms) => {
      const mine = { run, at: now + ms };
      timer = mine;
      return () => void (timer === mine && (timer = null));
    },
    beatMs: () => state.beatMs,
    busy: () => state.busy,
    play: () => {
      const sound = playAt.push(now) - 1;
      return holdRenders ? new Promise((resolve) => pending.push(() => resolve(sound))) : Promise.resolve(sound);
    },
    silence: (sound) => void silenced.push(sound),
    stopSequencer: () => void state.sequencerStops++,
  });
  /** Fires the pending timer `lateMs` after it was due. */
  const fire = async (lateMs = 0) => {
    const due = timer!;
    timer = null;
    now = due.at + lateMs;
    due.run();
    await flush();
  };
  return { loop, state, playAt, silenced, pending, fire, nextAt: () => timer?.at, now: () => now };
}

describe("the loop preview", () => {
  it("plays on every beat, timed from where beats belong so late timers never add up", async () => {
    const { loop, playAt, fire } = harness();
    loop.start();
    await flush();
    for (const late of [12, 30, 3, 25, 18, 29, 0, 22]) await fire(late);
    expect(playAt.map((t, n) => t - (1000 + n * 500))).toEqual([0, 12, 30, 3, 25, 18, 29, 0, 22]);
  });

  it("skips the beats a very late timer missed instead of catching up in a burst", async () => {
    const { loop, playAt, fire, nextAt } = harness();
    loop.start();
    await flush();
    await fire(1300);
    expect(playAt).toEqual([1000, 2800]);
    expect(nextAt()).toBe(3000);
  });

  it("spaces beats by the new tempo from the beat already due", async () => {
    const { loop, state, playAt, fire } = harness();
    loop.start();
    await flush();
    await fire();
    state.beatMs = 250;
    await fire();
    await fire();
    expect(playAt).toEqual([1000, 1500, 2000, 2250]);
  });

  it("leaves out beats while the Studio is busy or the last sound is still rendering", async () => {
    const { loop, state, playAt, pending, fire } = harness({ holdRenders: true });
    loop.start();
    await flush();
    await fire();
    expect(playAt).toEqual([1000]);
    pending.shift()!();
    await flush();
    await fire();
    state.busy = true;
    pending.shift()!();
    await flush();
    await fire();
    state.busy = false;
    await fire();
    expect(playAt).toEqual([1000, 2000, 3000]);
  });

  it("stops the sequencer when turned on, and every sound it started when turned off", async () => {
    const { loop, state, silenced, pending, fire } = harness({ holdRenders: true });
    loop.toggle();
    expect([loop.getSnapshot(), state.sequencerStops]).toEqual([true, 1]);
    pending.shift()!();
    await flush();
    await fire();
    loop.toggle();
    expect(loop.getSnapshot()).toBe(false);
    expect(silenced).toEqual([0]);
    // The render that was on its way when the loop went off is silenced as it arrives.
    pending.shift()!();
    await flush();
    expect(silenced).toEqual([0, 1]);
  });
});
