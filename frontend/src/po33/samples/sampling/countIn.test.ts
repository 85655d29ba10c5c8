import { describe, expect, it } from "vitest";
import { longSampleAdvice, phaseText, type CountInPhase } from "./countIn";
import { PLAY_FAILED, SamplingRun, type CountInClock, type Playing } from "./samplingRun";

/** A clock that moves only when the test says. */
function fakeClock() {
  let now = 0;
  let timers: { at: number; run: () => void }[] = [];
  const clock: CountInClock = {
    after(ms, run) {
      const timer = { at: now + ms, run };
      timers.push(timer);
      return () => (timers = timers.filter((t) => t !== timer));
    },
  };
  const advance = (ms: number) => {
    const until = now + ms;
    for (;;) {
      const due = timers.filter((t) => t.at <= until).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      timers = timers.filter((t) => t !== due);
      now = due.at;
      due.run();
    }
    now = until;
  };
  return { clock, advance, pending: () => timers.length };
}

function fakeSound() {
  let finish: (end: Awaited<Playing["ended"]>) => void = () => undefined;
  const sound = { plays: 0, stops: 0, finish: (end: Awaited<Playing["ended"]>) => finish(end) };
  const play = (): Playing => {
    sound.plays++;
    return { ended: new Promise((resolve) => (finish = resolve)), stop: () => void sound.stops++ };
  };
  return { sound, play };
}

function run(slot = 5) {
  const { clock, advance, pending } = fakeClock();
  const { sound, play } = fakeSound();
  const texts: string[] = [];
  const phases: CountInPhase[] = [];
  const sampling = new SamplingRun(play, (phase) => (phases.push(phase), texts.push(phaseText(phase, slot))), clock);
  return { sampling, advance, pending, sound, texts, phases };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("Sample into PO-33", () => {
  it("counts 3, 2, 1 a second each, holds 300 ms, plays, and says the slot is sampled", async () => {
    const r = run(5);
    r.sampling.start();
    expect(r.texts).toEqual(["Get ready to hold record + 5 on the PO-33. 3…"]);
    r.advance(2999);
    expect(r.texts.at(-1)).toBe("Get ready to hold record + 5 on the PO-33. 1…");
    r.advance(1);
    expect(r.texts.at(-1)).toBe("Hold record + 5 now.");
    r.advance(299);
    expect(r.sound.plays).toBe(0);
    r.advance(1);
    expect(r.sound.plays).toBe(1);
    expect(r.texts.at(-1)).toBe("Keep holding record + 5 while it plays.");
    r.sound.finish({ reason: "done" });
    await settle();
    expect(r.texts.at(-1)).toBe("Release record + 5. Slot 5 is sampled.");
    expect(r.texts).toHaveLength(6);
  });

  it.each([
    { when: "during the count-in", ms: 1500 },
    { when: "during the hold", ms: 3100 },
    { when: "while it plays", ms: 3400 },
  ])("stopping $when cancels what is left and says to sample again", async ({ ms }) => {
    const r = run(12);
    r.sampling.start();
    r.advance(ms);
    r.sampling.stop();
    expect(r.texts.at(-1)).toBe("Stopped. Release record + 12, then sample it again.");
    expect(r.pending()).toBe(0);
    expect(r.sound.stops).toBe(r.sound.plays);
    r.sound.finish({ reason: "stopped" });
    r.advance(5000);
    await settle();
    expect(r.texts.at(-1)).toBe("Stopped. Release record + 12, then sample it again.");
  });

  it("reports a sound that could not play, and one stopped from elsewhere as stopped", async () => {
    const failing = run(1);
    failing.sampling.start();
    failing.advance(3300);
    failing.sound.finish({ reason: "failed", message: "no sink" });
    await settle();
    expect(failing.texts.at(-1)).toBe(PLAY_FAILED);

    const interrupted = run(2);
    interrupted.sampling.start();
    interrupted.advance(3300);
    interrupted.sound.finish({ reason: "stopped" });
    await settle();
    expect(interrupted.phases.at(-1)).toEqual({ kind: "stopped" });
  });

  it.each([
    { semitones: 1, text: "After sampling, pitch the sound down 1 semitone with TONE (knob A)." },
    { semitones: 7, text: "After sampling, pitch the sound down 7 semitones with TONE (knob A)." },
    { semitones: 12, text: "After sampling, pitch the sound down one octave with TONE (knob A): turn it down 12 semitones." },
  ])("advises pitching down $semitones", ({ semitones, text }) => {
    expect(longSampleAdvice(semitones)).toBe(text);
  });
});
