// The Studio's player heard through a real sound server: the app plays into a null sink whose
// monitor the test records. Sixteenth hats keep their grid while the grid is edited and while
// the window is hidden; a swung fill never sounds two hits of one lane at once; mutes, solos and
// the faceplate's held solos and lane mutes let through only the sounds they should, told apart
// by pitch.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { join } from "node:path";
import { until, artifacts } from "./lib/app.mjs";
import { SAMPLE_RATE } from "./lib/soundServer.mjs";
import { launchWithSound } from "./lib/appWithSound.mjs";
import { fitGrid, onsetTimes, peakIn, spread, streamGaps, toneAmplitude } from "./lib/audioAnalysis.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";

const STEP = 0.125; // a sixteenth at 120 BPM
const BAR = 16 * STEP;
const BARS = 8;
const HATS = 6; // the House Kit's "Closed Hat": a 50 ms burst of noise
const TOLERANCE = 0.002;
const MUTED = [1, 3, 4]; // a sound of each lane but the hats'
const SUSTAINED = 2; // a long 2 kHz tone: it only stops when cut
const LOW = 5; // a short 200 Hz tone, in the first lane
const HIGH = 7; // a short 2 kHz tone, in the third lane
// Where the app's stream ran dry (a machine too busy for the web view's audio thread), the
// recording cannot judge the player: a hit is left out, counted and reported when a gap touches
// the 250 ms before it (the output realigns after a gap, moving the next hits) or its first 60 ms
// (a hat's length). More than a quarter left out fails: too little was heard to judge.
const DRY_BEFORE = 0.25;
const DRY_AFTER = 0.06;
const MOST_LEFT_OUT = 0.25;
// The player places each step on the page's main thread from ticks every 25 ms, 100 ms ahead.
// A main thread kept busier than that by a loaded machine lets a step start late by up to the
// wait less the look-ahead plus a tick. Such late hits are counted and reported; a few (at most
// 4 in 8 bars, each within what the measured wait explains) pass, more fail: the player itself
// would then be holding up the page.
const LOOK_AHEAD = 0.1;
const TICK = 0.025;
const MOST_LATE = 4;

let sound;
let app;
let ui;
before(async () => {
  ({ sound, app, ui } = await launchWithSound());
  await ui.waitFor("studio-grid");
  // Notes when each of the page's workers' messages is handled: the player's ticks arrive so, and
  // a long wait between two means the page's main thread was too busy to place the next step.
  await app.session.execute(`
    window.__ticks = [];
    window.Worker = class extends window.Worker {
      constructor(...args) {
        super(...args);
        this.addEventListener("message", () => window.__ticks.push(performance.now()));
      }
    };`);
});
after(async () => {
  await app?.close();
  await sound?.stop();
});

const playing = async () => (await app.session.execute(`return document.querySelector('[data-testid="studio-play"]').dataset.phase;`)) === "playing";

// Records `seconds` of the app's output while `during` runs, and keeps it as live-`name`.wav.
// Also says how long the player's ticks were kept waiting at most meanwhile (ms).
async function record(name, seconds, during = async () => {}) {
  await app.session.execute("window.__ticks = [];");
  const recording = await sound.recordAppOutput(seconds);
  await during();
  const samples = await recording.samples;
  writeFloatWav(join(artifacts, `live-${name}.wav`), samples, SAMPLE_RATE);
  const tickWait = await app.session.execute("const t = window.__ticks; return t.slice(1).reduce((most, at, i) => Math.max(most, at - t[i]), 0);");
  return Object.assign(samples, { tickWait });
}

// An empty pattern `number` at 120 BPM, shown in the grid.
async function freshPattern(number) {
  await ui.click("studio-tab-grid");
  await ui.click(`pattern-${number}`);
  await ui.click("clear-pattern");
  if ((await ui.textOf("tempo-input")) !== "120") await ui.type("tempo-input", "\uE015\uE015\uE015\uE015", { replace: false }); // 124 down to 120
  assert.equal(await ui.textOf("tempo-input"), "120");
}

// Makes `sound` a plain sine at `frequency` that decays in `decay`, through the Synth view's
// typed entries: no pitch sweep, no noise, no distortion, a flat EQ. Each entry is checked as
// the editor then shows it.
async function makeTone(sound, [frequency, frequencyShown], [decay, decayShown]) {
  await ui.click("studio-tab-grid");
  await ui.click(`row-name-${sound}`);
  await ui.click("studio-tab-synth");
  const sine = await app.session.execute(
    `const input = document.querySelector('[data-testid="param-oscWave"] input[value="Sine"]'); input.click(); return input.checked;`,
  );
  assert.equal(sine, true);
  const entries = [
    ["oscFreq", frequency, frequencyShown],
    ["oscDcy", decay, decayShown],
    ["oscAtk", "0 ms", "0 ms"],
    ["modAmt", "0 st", "+0 st"],
    ["mix", "0", "Osc 100% · Noise 0%"],
    ["distAmt", "0%", "0%"],
    ["eqGain", "0 dB", "+0.0 dB"],
  ];
  for (const [key, typed, shown] of entries) {
    await ui.click(`param-${key}-value`);
    await ui.type(`param-${key}-value`, `${typed}\uE007`);
    assert.equal(await ui.textOf(`param-${key}-value`), shown, `${key} typed as ${typed}`);
  }
  await ui.click("studio-tab-grid");
}

// Whether the moment `t` (seconds) of a recording with `gaps` cannot be judged.
const dryAround = (gaps) => (t) => gaps.some(([from, to]) => from < t + DRY_AFTER && to > t - DRY_BEFORE);

function describeGaps(gaps) {
  const total = gaps.reduce((sum, [from, to]) => sum + to - from, 0);
  return `the app's stream ran dry ${gaps.length} times (${(total * 1000).toFixed(0)} ms)`;
}

const stopPlayer = async () => {
  if (await playing()) await ui.click("studio-play");
  await until(async () => !(await playing()), "the player to stop");
};

// The hats' onsets in a recording must fill every slot of `BARS` bars, each within 2 ms, and
// nothing else may start.
function checkHats(samples, what) {
  const gaps = streamGaps(samples, SAMPLE_RATE);
  const dry = dryAround(gaps);
  // An onset near a gap may be a hit the output moved, so it takes no slot; after a gap the
  // output may go on from another place, so the grid is placed anew there.
  const times = onsetTimes(samples, SAMPLE_RATE, { threshold: 0.02 }).filter((t) => !dry(t));
  const { slots, extra } = fitGrid(times, STEP, BARS * 16, gaps.map(([, to]) => to));
  const judged = slots.filter(({ at }) => !dry(at));
  const missing = judged.filter(({ time }) => time === null).map(({ slot }) => slot);
  const extraHeard = extra.map(({ time }) => time.toFixed(4));
  const errors = judged.filter(({ time }) => time !== null).map(({ error }) => error);
  const onTime = errors.filter((error) => Math.abs(error) <= TOLERANCE);
  const late = errors.filter((error) => Math.abs(error) > TOLERANCE);
  const explained = Math.max(0, samples.tickWait / 1000 - LOOK_AHEAD + TICK);
  const { median, max } = spread(onTime);
  const summary =
    `${what}: ${judged.length} of ${slots.length} steps judged (${describeGaps(gaps)}); missing [${missing}], ` +
    `extra at [${extraHeard}] s; on time ${onTime.length}, error median ${(median * 1000).toFixed(3)} ms, max ${(max * 1000).toFixed(3)} ms; ` +
    `late [${late.map((error) => (error * 1000).toFixed(1))}] ms with the player's ticks kept waiting up to ${samples.tickWait.toFixed(0)} ms`;
  console.log(summary);
  assert.ok(judged.length >= (1 - MOST_LEFT_OUT) * slots.length, `too little heard to judge: ${summary}`);
  assert.deepEqual([missing.length, extraHeard.length], [0, 0], summary);
  assert.ok(late.length <= MOST_LATE && late.every((error) => error > 0 && error <= explained), summary);
}

// The length of the loud part of the hit that starts at `onset` (s): 5 ms windows from the
// onset on, while their RMS stays above a tenth of the loudest window's.
function burstLength(samples, onset) {
  const window = Math.round(0.005 * SAMPLE_RATE);
  const start = Math.round(onset * SAMPLE_RATE);
  const rms = [];
  for (let at = start; at + window <= Math.min(samples.length, start + SAMPLE_RATE); at += window) {
    let sum = 0;
    for (let n = at; n < at + window; n++) sum += samples[n] * samples[n];
    rms.push(Math.sqrt(sum / window));
  }
  const loud = Math.max(...rms) / 10;
  const quietAt = rms.findIndex((value) => value < loud);
  return (quietAt < 0 ? rms.length : quietAt) * 0.005;
}

// Runs first, before anything has played: only the user's first gesture has woken the output.
test("after the first gesture the output stays a stream, so a preview after a rest keeps its start", async () => {
  await ui.tap("studio-tab-grid"); // the first real gesture of the run
  await ui.click(`row-name-${HATS}`);
  await sleep(1000);
  const samples = await record("preview-after-rest", 4, async () => {
    await sleep(2500);
    await ui.press("p"); // after 3.5 s without a sound
    await sleep(300);
    await ui.press("p"); // right after one
  });
  // Before the change this guards, the output woke only for a sound: the recording was true
  // silence up to the first preview, whose start the sound server then dropped.
  const firstHeard = samples.findIndex((value) => Math.abs(value) >= 1e-7) / SAMPLE_RATE;
  assert.ok(firstHeard >= 0 && firstHeard < 0.1, `the output should be a stream from the start of the recording, first heard at ${firstHeard} s`);
  const onsets = onsetTimes(samples, SAMPLE_RATE, { threshold: 0.02 });
  assert.equal(onsets.length, 2, `two previews should be heard, onsets at [${onsets}]`);
  const gaps = streamGaps(samples, SAMPLE_RATE);
  const [afterRest, afterSound] = onsets.map((onset) => burstLength(samples, onset));
  console.log(`preview after a rest: ${(afterRest * 1000).toFixed(0)} ms loud; right after another: ${(afterSound * 1000).toFixed(0)} ms; ${describeGaps(gaps)}`);
  // A stretch where a busy machine starved the web view's audio thread says nothing of the player.
  if (onsets.some(dryAround(gaps))) return;
  assert.ok(afterRest >= afterSound - 0.005, "the preview after the rest should be as long as the one after a sound");
});

test("sixteenth hats at 120 BPM play every onset on the grid for eight bars", async () => {
  // An empty pattern outside chain mode, so Play loops it alone.
  await ui.click("studio-tab-chain");
  await ui.click("chain-clear");
  await ui.click("pattern-16");
  await ui.click("studio-tab-grid");
  await ui.click("clear-pattern");
  await ui.type("tempo-input", "\uE015\uE015\uE015\uE015", { replace: false }); // 124 down to 120
  assert.equal(await ui.textOf("tempo-input"), "120");
  for (let step = 1; step <= 16; step++) await ui.click(`step-${HATS}-${step}`);

  const samples = await record("hats", BARS * BAR + 2.5, () => ui.tap("studio-play"));
  assert.ok(await playing());
  checkHats(samples, "from Play");
});

test("the hats keep every onset while WebDriver toggles 100 cells of muted sounds", async () => {
  for (const sound of MUTED) await ui.click(`mute-${sound}`);
  const cells = MUTED.flatMap((sound) => Array.from({ length: 16 }, (_, i) => `step-${sound}-${i + 1}`));
  // Every cell on, every cell off again, then two cells on and off: 100 toggles, all off at the end.
  const toggles = [...cells, ...cells, cells[0], cells[1], cells[0], cells[1]];
  assert.equal(toggles.length, 100);
  const pressed = () => app.session.execute(`return arguments[0].filter((id) => document.querySelector('[data-testid="' + id + '"]').getAttribute("aria-pressed") === "true").length;`, [cells]);
  let took = 0;
  const samples = await record("hats-toggles", BARS * BAR + 0.4, async () => {
    const begun = Date.now();
    for (const [i, id] of toggles.entries()) {
      await ui.tap(id);
      if (i === cells.length - 1) assert.equal(await pressed(), cells.length);
    }
    took = (Date.now() - begun) / 1000;
  });
  console.log(`100 toggles took ${took.toFixed(1)} s`);
  assert.ok(took < BARS * BAR, `the toggles took ${took} s, longer than the recording`);
  assert.equal(await pressed(), 0);
  checkHats(samples, "while toggling");
  for (const sound of MUTED) await ui.click(`mute-${sound}`);
});

test("the hats keep every onset while the window is hidden for 10 s", async () => {
  const visible = async () => JSON.parse(await ui.shell("plugin:window|is_visible"));
  const samples = await record("hats-hidden", BARS * BAR + 0.4, async () => {
    await sleep(1000);
    await ui.shell("e2e_window_hide");
    try {
      assert.equal(await visible(), false);
      assert.equal(await app.session.execute("return document.visibilityState;"), "hidden");
      await sleep(10000);
    } finally {
      await ui.shell("plugin:window|show");
    }
  });
  assert.equal(await visible(), true);
  checkHats(samples, "with the window hidden");
});

test("swing 12 with fill 3 never sounds two hits of one lane at once", async () => {
  await stopPlayer();
  await makeTone(SUSTAINED, ["2 kHz", "2.00 kHz"], ["5 s", "5.00 s"]);
  await freshPattern(15);
  await ui.type("swing-input", "12");
  assert.equal(await ui.textOf("swing-input"), "12");
  for (let step = 1; step <= 16; step++) await ui.click(`step-${SUSTAINED}-${step}`);
  // Fill 3 on the swung (even-numbered) steps: their last hit falls after the next step's.
  for (let step = 2; step <= 16; step += 2) {
    await ui.click(`fill-${step}`);
    await ui.click(`fill-${step}`);
    assert.equal(await ui.textOf(`fill-${step}`), "3");
  }
  const samples = await record("swing-fill", 2 * BAR + 0.8, () => ui.click("studio-play"));
  await ui.click("studio-play");

  // Where every hit of two bars starts, from the first one heard.
  const first = onsetTimes(samples, SAMPLE_RATE, { threshold: 0.02 })[0];
  assert.ok(first !== undefined, "nothing was heard");
  const starts = [];
  for (let step = 0; step < 32; step++) {
    const hits = step % 2 === 0 ? [0] : [0, 1, 2].map((j) => STEP / 2 + (j * STEP) / 3);
    for (const offset of hits) starts.push(first + step * STEP + offset);
  }
  starts.sort((a, b) => a - b);
  // Each hit holds its level until it is cut: in the last half millisecond before the next hit
  // it must have faded out, which it cannot while an earlier hit still rings on.
  const at = (t) => Math.round(t * SAMPLE_RATE);
  const gaps = streamGaps(samples, SAMPLE_RATE);
  const judged = starts.slice(1).filter((t) => !dryAround(gaps)(t));
  const ratios = judged.map((t) => {
    const level = peakIn(samples, at(t - 0.008), at(t - 0.006));
    assert.ok(level > 0.05, `a hit sounds before ${t.toFixed(4)} s (level ${level.toFixed(3)})`);
    return peakIn(samples, at(t - 0.0006), at(t - 0.00015)) / level;
  });
  // A step placed late (see MOST_LATE) starts after its place, so the hit before still sounds there.
  const sounding = judged.filter((_, i) => ratios[i] >= 0.2);
  const faded = ratios.filter((ratio) => ratio < 0.2);
  const summary =
    `swing 12, fill 3: ${ratios.length} of ${starts.length - 1} hits judged (${describeGaps(gaps)}); ` +
    `largest level left when the next starts ${(100 * Math.max(...faded)).toFixed(1)} %; ` +
    `still sounding at [${sounding.map((t) => t.toFixed(4))}] s with the player's ticks kept waiting up to ${samples.tickWait.toFixed(0)} ms`;
  console.log(summary);
  assert.ok(ratios.length >= (1 - MOST_LEFT_OUT) * (starts.length - 1), `too little heard to judge: ${summary}`);
  assert.ok(sounding.length === 0 || (sounding.length <= MOST_LATE && samples.tickWait / 1000 > LOOK_AHEAD), summary);
});

test("mutes, solos, a held solo and a held lane mute let through only the sounds they should", async () => {
  await stopPlayer();
  await makeTone(LOW, ["200 Hz", "200 Hz"], ["300 ms", "300 ms"]);
  await makeTone(HIGH, ["2 kHz", "2.00 kHz"], ["300 ms", "300 ms"]);
  await freshPattern(14);
  for (const sound of [LOW, HIGH]) for (const step of [1, 5, 9, 13]) await ui.click(`step-${sound}-${step}`);
  await ui.click("studio-play");
  await until(playing, "the player to start");

  // The two tones' amplitudes over one second (two hits of each), a moment after a change; a
  // second where the app's stream ran dry is heard again.
  const listen = async (name) => {
    await sleep(300);
    for (let attempt = 1; ; attempt++) {
      const samples = await record(name, 1);
      const gaps = streamGaps(samples, SAMPLE_RATE);
      if (gaps.length === 0 || attempt === 3) return { low: toneAmplitude(samples, SAMPLE_RATE, 200), high: toneAmplitude(samples, SAMPLE_RATE, 2000) };
      console.log(`${name}: ${describeGaps(gaps)}; listening again`);
    }
  };
  const reference = await listen("tones-both");
  assert.ok(reference.low > 0.01 && reference.high > 0.01, JSON.stringify(reference));
  const check = (heard, expected, what) => {
    const shares = { low: heard.low / reference.low, high: heard.high / reference.high };
    console.log(`${what}: 200 Hz at ${(100 * shares.low).toFixed(1)} %, 2 kHz at ${(100 * shares.high).toFixed(1)} %`);
    for (const tone of ["low", "high"]) {
      if (expected[tone]) assert.ok(shares[tone] > 0.5, `${what}: the ${tone} tone is missing (${shares[tone]})`);
      else assert.ok(shares[tone] < 0.05, `${what}: the ${tone} tone still plays (${shares[tone]})`);
    }
  };

  // Each row's clicks add to the rows before.
  const ROWS = [
    ["the low sound muted", [`mute-${LOW}`], { low: false, high: true }],
    ["the high sound soloed while the low one is muted", [`solo-${HIGH}`], { low: false, high: true }],
    ["both soloed, the low one still muted", [`solo-${LOW}`], { low: true, high: true }],
    ["only the muted low sound soloed", [`solo-${HIGH}`], { low: true, high: false }],
    ["no mute and no solo", [`solo-${LOW}`, `mute-${LOW}`], { low: true, high: true }],
  ];
  for (const [what, clicks, expected] of ROWS) {
    for (const id of clicks) await ui.click(id);
    check(await listen(`tones-${what.replace(/\W+/g, "-")}`), expected, what);
  }

  // On the faceplate: the sound key latched (Shift), then the high pad held down solos it.
  await ui.click("studio-tab-pads");
  const focus = (id) => app.session.execute(`document.querySelector('[data-testid="' + arguments[0] + '"]').focus();`, [id]);
  const keys = (actions) => app.session.call("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  await focus("key-sound");
  await ui.press("\uE008", "\uE007");
  assert.equal(await app.session.execute(`return document.querySelector('[data-testid="key-sound"]').dataset.latched;`), "true");
  await focus(`pad-${HIGH}`);
  await keys([{ type: "keyDown", value: "\uE007" }]);
  await sleep(400); // the pad's own audition of the sound dies away
  check(await listen("tones-held-solo"), { low: false, high: true }, "the high pad held with the sound key");
  await keys([{ type: "keyUp", value: "\uE007" }]);
  await app.session.call("DELETE", "/actions");
  check(await listen("tones-held-solo-released"), { low: true, high: true }, "the pad let go");
  await focus("key-sound");
  await ui.press("\uE007");

  // A pad held on its own mutes its whole lane while the pattern plays, a soloed sound included.
  await ui.click("studio-tab-grid");
  for (const id of [`solo-${LOW}`, `solo-${HIGH}`]) await ui.click(id);
  await ui.click("studio-tab-pads");
  await focus(`pad-${LOW}`);
  await keys([{ type: "keyDown", value: "\uE007" }]);
  await sleep(400); // the pad's own audition of the sound dies away
  const laneShown = await app.session.execute(`return [1, 5, 9, 13, 7].map((pad) => document.querySelector('[data-testid="pad-' + pad + '"]').dataset.laneMuted === "true");`);
  assert.deepEqual(laneShown, [true, true, true, true, false]);
  check(await listen("tones-held-lane-mute"), { low: false, high: true }, "the low sound's pad held alone, both sounds soloed");
  await keys([{ type: "keyUp", value: "\uE007" }]);
  await app.session.call("DELETE", "/actions");
  check(await listen("tones-held-lane-mute-released"), { low: true, high: true }, "the lane's pad let go");
  await stopPlayer();
});
