import { describe, expect, it } from "vitest";
import type { PlayEnd, Sounding, TransferOutput } from "./output";
import { preferredOutput } from "./preferredOutput";
import { TransferPlayer, type Arbiter } from "./transferPlayer";

/** An output whose plays start, fail and end when the test says. */
function fakeOutput() {
  const plays: { start: () => void; fail: (e: Error) => void; finish: (end: PlayEnd) => void; stops: number }[] = [];
  const output: TransferOutput = {
    play: () =>
      new Promise<Sounding>((resolve, fail) => {
        let finish: (end: PlayEnd) => void = () => undefined;
        const ended = new Promise<PlayEnd>((settle) => (finish = settle));
        const entry = {
          stops: 0,
          fail,
          finish: (end: PlayEnd) => finish(end),
          start: () =>
            resolve({
              position: async () => 1.5,
              stop: () => {
                entry.stops++;
                finish({ reason: "stopped" });
              },
              ended,
            }),
        };
        plays.push(entry);
      }),
  };
  return { output, plays };
}

function fakeArbiter() {
  const log: string[] = [];
  let stopper: (() => void) | null = null;
  const arbiter: Arbiter = {
    begin: () => log.push("begin"),
    end: () => log.push("end"),
    setStopper: (stop) => {
      stopper = stop;
      return () => undefined;
    },
  };
  return { arbiter, log, stopFromStudio: () => stopper?.() };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("TransferPlayer", () => {
  it("silences the Studio, plays to the end and lets it sound again", async () => {
    const { output, plays } = fakeOutput();
    const { arbiter, log } = fakeArbiter();
    const play = new TransferPlayer(output, arbiter).play(new Float32Array(4), 44100);
    expect(log).toEqual(["begin"]);
    plays[0].start();
    await tick();
    expect(await play.position()).toBe(1.5);
    plays[0].finish({ reason: "done" });
    expect(await play.ended).toEqual({ reason: "done" });
    expect(log).toEqual(["begin", "end"]);
  });

  it("a second transfer stops the first, and only the second ends the transfer state", async () => {
    const { output, plays } = fakeOutput();
    const { arbiter, log } = fakeArbiter();
    const player = new TransferPlayer(output, arbiter);
    const first = player.play(new Float32Array(4), 44100);
    plays[0].start();
    await tick();
    const second = player.play(new Float32Array(4), 44100);
    expect(await first.ended).toEqual({ reason: "stopped" });
    expect(plays[0].stops).toBe(1);
    expect(log).toEqual(["begin", "begin"]);
    plays[1].start();
    plays[1].finish({ reason: "done" });
    expect(await second.ended).toEqual({ reason: "done" });
    expect(log).toEqual(["begin", "begin", "end"]);
  });

  it("a transfer stopped while its output starts ends at once and is silenced when it sounds", async () => {
    const { output, plays } = fakeOutput();
    const { arbiter, log, stopFromStudio } = fakeArbiter();
    const player = new TransferPlayer(output, arbiter);
    const play = player.play(new Float32Array(4), 44100);
    stopFromStudio();
    expect(await play.ended).toEqual({ reason: "stopped" });
    expect(log).toEqual(["begin", "end"]);
    plays[0].start();
    await tick();
    expect(plays[0].stops).toBe(1);
    expect(player.busy).toBe(false);
  });

  it("reports an output that cannot start as failed", async () => {
    const { output, plays } = fakeOutput();
    const { arbiter, log } = fakeArbiter();
    const play = new TransferPlayer(output, arbiter).play(new Float32Array(4), 44100);
    plays[0].fail(new Error("no sink"));
    expect(await play.ended).toEqual({ reason: "failed", message: "no sink" });
    expect(log).toEqual(["begin", "end"]);
  });
});

describe("preferredOutput", () => {
  const sounding: Sounding = { position: async () => 0, stop: () => undefined, ended: new Promise(() => undefined) };
  it.each([
    { error: "Native playback isn't supported on this platform: no pulsesink", nativeAgain: false },
    { error: "command `plugin:audio-out|play` is not allowed from this page", nativeAgain: false },
    { error: "the sink stalled", nativeAgain: true },
  ])("falls back to the web view on “$error”", async ({ error, nativeAgain }) => {
    let nativeCalls = 0;
    let webCalls = 0;
    const output = preferredOutput(
      { play: async () => (nativeCalls++, Promise.reject(new Error(error))) },
      { play: async () => (webCalls++, sounding) },
    );
    await output.play(new Float32Array(1), 44100);
    await output.play(new Float32Array(1), 44100);
    expect(webCalls).toBe(2);
    expect(nativeCalls).toBe(nativeAgain ? 2 : 1);
  });

  it("uses the native output when it plays", async () => {
    const native = { play: async () => sounding };
    expect(await preferredOutput(native, { play: () => Promise.reject(new Error("unused")) }).play(new Float32Array(1), 44100)).toBe(sounding);
  });
});
