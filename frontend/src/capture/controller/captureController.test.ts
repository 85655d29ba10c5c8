import { describe, expect, it, vi } from "vitest";
import { PO32_CAPTURE } from "../profile";
import { TRIM_THRESHOLD, type FrameRange } from "../rules/keptPart";
import type { KeptAudio, LevelReport, RecordedAudio, Recorder, RecorderEnd, RecorderStarted } from "../recorders/recorder";
import { CaptureController, InputLostError } from "./captureController";
import type { CaptureClock } from "./clock";
import type { CaptureOutcome, KeptTake } from "./take";
import { keptTake } from "./takeForms";

const RATE = 1000;

class FakeClock implements CaptureClock {
  time = 0;
  private timers: { ms: number; next: number; tick: () => void }[] = [];
  now = () => this.time;
  every(ms: number, tick: () => void) {
    const timer = { ms, next: this.time + ms, tick };
    this.timers.push(timer);
    return () => {
      this.timers = this.timers.filter((t) => t !== timer);
    };
  }
  /** Moves time to `to`, firing due timers in order. */
  advanceTo(to: number) {
    for (;;) {
      const due = this.timers.filter((t) => t.next <= to).sort((a, b) => a.next - b.next)[0];
      if (!due) break;
      this.time = due.next;
      due.next += due.ms;
      due.tick();
    }
    this.time = to;
  }
}

class FakeRecorder implements Recorder {
  onLevel: ((report: LevelReport) => void) | null = null;
  onEnded: ((end: RecorderEnd) => void) | null = null;
  startAnswer: Promise<RecorderStarted> = Promise.resolve({ sampleRate: RATE, channels: 1, inputName: "Mic" });
  audio: RecordedAudio = { channels: [new Float32Array(0)], sampleRate: RATE };
  stopAnswer: Promise<RecordedAudio> | null = null;
  teardowns = 0;
  start = vi.fn(async (_device: string | null, onLevel: (report: LevelReport) => void, onEnded: (end: RecorderEnd) => void) => {
    this.onLevel = onLevel;
    this.onEnded = onEnded;
    return this.startAnswer;
  });
  stop = vi.fn(() => this.stopAnswer ?? Promise.resolve(this.audio));
  teardown() {
    this.teardowns++;
  }
}

function setup() {
  const clock = new FakeClock();
  const recorder = new FakeRecorder();
  const controller = new CaptureController({ profile: PO32_CAPTURE, recorder, clock });
  const outcomes: CaptureOutcome[] = [];
  controller.onOutcome((outcome) => outcomes.push(outcome));
  /** Reports `level` every 20 ms from now until `to`, stamped with frames unless `stamped` is false. */
  const levels = (to: number, level: number, stamped = true) => {
    const report = recorder.onLevel!;
    while (clock.time < to) {
      clock.advanceTo(clock.time + 20);
      report({ levels: [level, level / 2], ...(stamped ? { frames: (clock.time * RATE) / 1000 } : {}) });
    }
  };
  return { clock, recorder, controller, outcomes, levels };
}

/** A recording of `seconds` with a tone of amplitude 0.5 between `from` and `to` seconds. */
function recording(seconds: number, from: number, to: number): Float32Array {
  const samples = new Float32Array(seconds * RATE);
  for (let i = from * RATE; i < to * RATE; i++) samples[i] = i % 2 ? 0.5 : -0.5;
  return samples;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A recording the shell keeps as take 9: measured and read there, from `samples`. */
function keptAudio(samples: Float32Array) {
  const calls: string[] = [];
  const audio: KeptAudio = {
    takeId: 9,
    sampleRate: RATE,
    frames: samples.length,
    measure: async (range: FrameRange, threshold: number) => {
      calls.push(`measure ${range.start}-${range.end} at ${threshold}`);
      let first = -1;
      let last = -1;
      let peak = 0;
      for (let i = range.start; i < range.end; i++) {
        peak = Math.max(peak, Math.abs(samples[i]));
        if (Math.abs(samples[i]) < threshold) continue;
        if (first < 0) first = i;
        last = i;
      }
      return { loud: first < 0 ? null : { start: first, end: last + 1 }, peak };
    },
    read: async (range: FrameRange) => {
      calls.push(`read ${range.start}-${range.end}`);
      return [samples.slice(range.start, range.end)];
    },
    discard: () => void calls.push("discard"),
  };
  return { audio, calls };
}

/** A recorder whose stopped takes stay in the shell. */
class KeepingRecorder extends FakeRecorder {
  kept: KeptAudio | null = null;
  stopKeeping = vi.fn(async () => this.kept!);
}

describe("CaptureController", () => {
  it("runs a take through lead-in, armed, recording and a silence stop, then trims it", async () => {
    const { recorder, controller, outcomes, levels } = setup();
    await controller.start("mic-1");
    expect(recorder.start).toHaveBeenCalledWith("mic-1", expect.any(Function), expect.any(Function));
    expect(controller.getSnapshot()).toMatchObject({ phase: "lead-in", leadInSecondsLeft: 5, inputName: "Mic", armedWaitS: 75 });
    levels(2100, 0.1);
    expect(controller.getSnapshot().leadInSecondsLeft).toBe(3);
    levels(10000, 0.1);
    expect(controller.getSnapshot().phase).toBe("armed");
    levels(11100, 0.7);
    expect(controller.getSnapshot()).toMatchObject({ phase: "recording", startedBy: "sound" });
    levels(20000, 0.7);
    recorder.audio = { channels: [recording(26, 10, 20)], sampleRate: RATE };
    levels(24990, 0.05);
    expect(controller.getSnapshot().phase).toBe("recording");
    levels(25100, 0.05);
    await settle();
    expect(controller.getSnapshot().phase).toBe("idle");
    expect(outcomes).toHaveLength(1);
    const outcome = outcomes[0];
    if (outcome.kind !== "take") throw new Error(`expected a take, got ${outcome.kind}`);
    // Started at 10.02 s: the kept part would begin at 8.02 s but stops at T0 + 5 s; the trim
    // then keeps half a second around the tone.
    expect(outcome.take).toMatchObject({ sampleRate: RATE, source: "mic", name: "Mic", startedBy: "sound", endedBy: "silence" });
    expect(outcome.take.left.length).toBe(11000);
    expect(outcome.take.left[500]).toBe(-0.5);
    expect(outcome.take.right).toBe(outcome.take.left);
    expect(controller.getSnapshot().outcome).toBe(outcome);
  });

  it("cuts a recording the shell keeps where it is: the same part, measured there and read only if the form needs it", async () => {
    for (const form of ["kept", "samples"] as const) {
      const clock = new FakeClock();
      const recorder = new KeepingRecorder();
      const controller =
        form === "kept" ? new CaptureController<KeptTake>({ profile: PO32_CAPTURE, recorder, clock, takeForm: keptTake }) : new CaptureController({ profile: PO32_CAPTURE, recorder, clock });
      await controller.start(null);
      for (; clock.time < 3000; clock.advanceTo(clock.time + 20)) recorder.onLevel!({ levels: [0.05, 0.05] });
      for (; clock.time < 3100; clock.advanceTo(clock.time + 20)) recorder.onLevel!({ levels: [0.8, 0.8] });
      // The tone from 2 s to 11 s of 12 s: kept from 1 s (2 s before the start at 3 s),
      // trimmed to half a second around the tone.
      const { audio, calls } = keptAudio(recording(12, 2, 11));
      recorder.kept = audio;
      const outcome = await controller.stop();
      if (outcome?.kind !== "take") throw new Error("expected a take");
      expect(recorder.stop).not.toHaveBeenCalled();
      if (form === "kept") {
        expect(outcome.take).toMatchObject({ frames: 10000, peak: 0.5, channels: null, kept: { takeId: 9, range: { start: 1500, end: 11500 } } });
        expect(calls).toEqual([`measure 1000-12000 at ${TRIM_THRESHOLD}`]);
      } else {
        expect(outcome.take).toMatchObject({ endedBy: "user", startedBy: "sound" });
        expect((outcome.take as { left: Float32Array }).left.length).toBe(10000);
        expect(calls).toEqual([`measure 1000-12000 at ${TRIM_THRESHOLD}`, "read 1500-11500", "discard"]);
      }
    }
  });

  it("hands the samples over in the kept form when the web view recorded them", async () => {
    const clock = new FakeClock();
    const recorder = new FakeRecorder();
    const controller = new CaptureController<KeptTake>({ profile: PO32_CAPTURE, recorder, clock, takeForm: keptTake });
    await controller.start(null);
    controller.recordNow();
    const samples = recording(4, 2, 3);
    samples[2500] = -0.75;
    recorder.audio = { channels: [samples], sampleRate: RATE };
    const outcome = await controller.stop();
    if (outcome?.kind !== "take") throw new Error("expected a take");
    expect(outcome.take).toMatchObject({ frames: 2000, peak: 0.75, kept: null });
    expect(outcome.take.channels?.map((channel) => channel.length)).toEqual([2000]);
  });

  it("lets go of a kept recording when the take is aborted while it is cut", async () => {
    const clock = new FakeClock();
    const recorder = new KeepingRecorder();
    const controller = new CaptureController<KeptTake>({ profile: PO32_CAPTURE, recorder, clock, takeForm: keptTake });
    await controller.start(null);
    controller.recordNow();
    const { audio, calls } = keptAudio(recording(2, 0, 2));
    recorder.kept = audio;
    const stopping = controller.stop();
    controller.abort();
    expect(await stopping).toBeNull();
    expect(calls.at(-1)).toBe("discard");
  });

  it("counts only levels clearly above a hum learnt in the lead-in", async () => {
    const { controller, levels } = setup();
    await controller.start(null);
    levels(5000, 0.3);
    expect(controller.getSnapshot().threshold).toBeCloseTo(0.4, 9);
    levels(9000, 0.38);
    expect(controller.getSnapshot().phase).toBe("armed");
    levels(10100, 0.45);
    expect(controller.getSnapshot().phase).toBe("recording");
  });

  it("keeps a transfer that started 3 s into the lead-in from T0 + 1 s", async () => {
    const { recorder, controller, levels } = setup();
    await controller.start(null);
    levels(3000, 0.05, false);
    levels(3100, 0.8, false);
    expect(controller.getSnapshot()).toMatchObject({ phase: "recording", startedBy: "sound" });
    recorder.audio = { channels: [recording(12, 1, 12)], sampleRate: RATE };
    const outcome = await controller.stop();
    if (outcome?.kind !== "take") throw new Error("expected a take");
    // Start stamped at 3.02 s by the controller's clock: kept from 1.02 s, and the trim's margin
    // can't reach before the kept part.
    expect(outcome.take.left.length).toBe(12000 - 1020);
    expect(outcome.take.endedBy).toBe("user");
  });

  it("starts at once with Record Now and keeps everything when stopped before any start", async () => {
    const { recorder, controller, levels } = setup();
    await controller.start(null);
    levels(6000, 0.01);
    controller.recordNow();
    expect(controller.getSnapshot()).toMatchObject({ phase: "recording", startedBy: "manual" });
    levels(30000, 0.01);
    expect(controller.getSnapshot().phase).toBe("recording");

    await controller.stop();
    await controller.start(null);
    levels(2000, 0.01);
    recorder.audio = { channels: [new Float32Array(2000)], sampleRate: RATE };
    const outcome = await controller.stop();
    if (outcome?.kind !== "take") throw new Error("expected a take");
    expect(outcome.take.left.length).toBe(2000);
    expect(outcome.take.startedBy).toBeNull();
  });

  it("gives up with Nothing Heard after the armed wait and releases the input", async () => {
    const { clock, recorder, controller, outcomes } = setup();
    await controller.start(null);
    clock.advanceTo(5000 + 74_900);
    expect(controller.getSnapshot().phase).toBe("armed");
    clock.advanceTo(5000 + 75_000);
    expect(controller.getSnapshot().phase).toBe("idle");
    expect(outcomes).toEqual([{ kind: "nothing-heard", waitedS: 75 }]);
    expect(recorder.teardowns).toBe(1);
    expect(recorder.stop).not.toHaveBeenCalled();
  });

  it("updates elapsed time and the level history only on its 250 ms tick", async () => {
    const { clock, controller, levels } = setup();
    await controller.start(null);
    controller.recordNow();
    clock.advanceTo(240);
    levels(260, 0.9);
    expect(controller.getSnapshot().history[0]).toBe(0);
    clock.advanceTo(500);
    const snapshot = controller.getSnapshot();
    expect(snapshot.history[0]).toBe(0.9);
    expect(snapshot.elapsedS).toBeCloseTo(0.5, 6);
  });

  it.each(["full", "lost", "memory"] as const)("ends the take as %s, keeping what was recorded, when the recorder says so", async (reason) => {
    const { recorder, controller, outcomes, levels } = setup();
    await controller.start(null);
    controller.recordNow();
    levels(1000, 0.6);
    recorder.audio = { channels: [recording(2, 0, 2)], sampleRate: RATE };
    recorder.onEnded!({ reason, message: "what happened" });
    await settle();
    expect(outcomes[0]).toMatchObject({ kind: "take", take: { endedBy: reason, endMessage: "what happened" } });
    expect((outcomes[0] as { take: { left: Float32Array } }).take.left.length).toBe(2000);
  });

  it("fails with the input lost when it vanishes before the transfer started", async () => {
    const { recorder, controller, outcomes } = setup();
    await controller.start(null);
    recorder.onEnded!({ reason: "lost", message: "unplugged" });
    expect(controller.getSnapshot().phase).toBe("idle");
    expect(outcomes[0].kind).toBe("failed");
    expect((outcomes[0] as { error: unknown }).error).toBeInstanceOf(InputLostError);
    expect(recorder.teardowns).toBe(1);
  });

  it("tears the recorder down before reporting a failed start", async () => {
    const { recorder, controller, outcomes } = setup();
    const denied = new DOMException("denied", "NotAllowedError");
    recorder.startAnswer = Promise.reject(denied);
    await expect(controller.start(null)).rejects.toBe(denied);
    expect(recorder.teardowns).toBe(1);
    expect(controller.getSnapshot().phase).toBe("idle");
    expect(outcomes).toEqual([{ kind: "failed", error: denied }]);
  });

  it("refuses a second start while a take runs", async () => {
    const { controller } = setup();
    await controller.start(null);
    await expect(controller.start(null)).rejects.toThrow("already recording");
  });

  it("ignores whatever arrives late for an aborted take", async () => {
    const { recorder, controller, outcomes, levels } = setup();
    await controller.start(null);
    const oldLevel = recorder.onLevel!;
    controller.recordNow();
    let answer!: (audio: RecordedAudio) => void;
    recorder.stopAnswer = new Promise((resolve) => (answer = resolve));
    const stopped = controller.stop();
    controller.abort();
    answer({ channels: [new Float32Array(10)], sampleRate: RATE });
    expect(await stopped).toBeNull();
    expect(outcomes).toEqual([]);

    let started!: (value: RecorderStarted) => void;
    recorder.startAnswer = new Promise((resolve) => (started = resolve));
    const starting = controller.start(null);
    await settle();
    controller.abort();
    started({ sampleRate: RATE, channels: 1, inputName: "Mic" });
    await starting;
    expect(controller.getSnapshot().phase).toBe("idle");
    expect(recorder.teardowns).toBe(3);

    await controller.start(null);
    oldLevel({ levels: [0.9, 0.9], frames: 10 });
    expect(controller.getSnapshot().levels).toEqual([0, 0]);
    levels(40, 0.2);
    expect(controller.getSnapshot().levels).toEqual([0.2, 0.1]);
  });
});
