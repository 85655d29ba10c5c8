// The whole way round through a real sound server: the House Kit is sent from the Transfer page,
// the test records what the app played and checks it decodes to exactly what the CLI's render of
// the kit decodes to, then plays that recording into the app's microphone; the app receives it
// and the Studio, which held another backup meanwhile, holds the House Kit's 16 sounds again,
// every parameter within one 16-bit step. The way round needs the shell's native audio in and
// out: the web view's own playback and capture lose stretches of a transfer on a busy machine,
// so without them the test is skipped and says why.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { until, artifacts, binary } from "./lib/app.mjs";
import { SAMPLE_RATE } from "./lib/soundServer.mjs";
import { launchWithSound } from "./lib/appWithSound.mjs";
import { writeFloatWav } from "./lib/wavFile.mjs";
import { streamGaps } from "./lib/audioAnalysis.mjs";

const cli = resolve(dirname(binary), "..", "cli", "voltane-cli");
const RATE = 44100;
const STEP = 1 / 65535;
const PARAM_KEYS = ["oscWave", "oscFreq", "oscAtk", "oscDcy", "modMode", "modRate", "modAmt", "nfilMod", "nfilFrq", "nfilQ", "nenvMod", "nenvAtk", "nenvDcy", "mix", "distAmt", "eqFreq", "eqGain", "level", "oscVel", "nVel", "modVel"];

let sound;
let app;
let ui;
let nativeAudio = null; // why the native audio service can't be used, or null when it can
before(async () => {
  ({ sound, app, ui } = await launchWithSound());
  await app.session.setWindowRect({ width: 1400, height: 1000 });
  await ui.click("nav-transfer");
  await ui.waitFor("receive-section");
  for (const command of ["plugin:audio-in|list", "plugin:audio-out|position"]) {
    const answer = await ui.shell(command, command.endsWith("list") ? {} : { playId: 0 });
    if (/isn't supported on this platform|unknown command|not found/i.test(answer)) nativeAudio ??= `${command}: ${answer}`;
  }
});
after(async () => {
  await app?.close();
  await sound?.stop();
});

const cliDecode = (...paths) => JSON.parse(execFileSync(cli, ["po32", "decode", ...paths], { encoding: "utf8" }));
const readStore = (store, key) =>
  app.session.executeAsync(
    `const open = indexedDB.open("po-voltane");
     open.onsuccess = () => {
       const get = open.result.transaction(arguments[0]).objectStore(arguments[0]).get(arguments[1]);
       get.onsuccess = () => arguments[2](get.result ?? null);
       get.onerror = () => arguments[2](null);
     };
     open.onerror = () => arguments[2](null);`,
    [store, key],
  );

/** The House Kit as the Library holds it (added on first start). */
const houseKit = () => until(() => readStore("library", "factory-house-kit"), "the House Kit in the Library").then((item) => item.data.instruments);

const sendPhase = () => app.session.execute(`return document.querySelector('[data-testid="send-dialog"]')?.dataset.phase ?? null;`);
const receiveView = () => app.session.execute(`return document.querySelector('[data-testid="receive-section"]')?.dataset.view ?? null;`);
const capture = () => app.session.execute(`return document.querySelector('[data-testid="receive-section"]')?.dataset.capture ?? null;`);

/** Sends the Studio's kit and records what the app plays; the recording must decode whole. */
async function sendAndRecord(run, expected) {
  await ui.click("send-choice");
  await app.session.execute(`[...document.querySelectorAll('[data-testid="send-choice"] label')].find((l) => l.textContent.startsWith("Kit")).click();`);
  await ui.click("send-open");
  await until(async () => /Takes about 0:\d\d/.test(await ui.textOf("send-length")), "the render", 30000);
  const seconds = expected.seconds;
  const recording = await sound.recordAppOutput(seconds + 3);
  await ui.tap("send-play");
  await until(async () => (await sendPhase()) === "done", "the send to finish", (seconds + 30) * 1000);
  await ui.press("\uE00C");
  await until(async () => (await sendPhase()) === null, "the send dialog to close");
  const samples = await recording.samples;
  const path = join(artifacts, `loopback-${run}-sent.wav`);
  writeFloatWav(path, samples, SAMPLE_RATE);
  let last = samples.length - 1;
  while (last > 0 && Math.abs(samples[last]) < 1e-7) last--;
  const dropped = streamGaps(samples.subarray(0, last + 1), SAMPLE_RATE);
  assert.deepEqual(dropped, [], "the app's output never ran dry during the send");
  const heard = cliDecode(path);
  assert.equal(heard.done, true, "the recording of the send reaches the transfer's end");
  assert.equal(heard.recovery?.skippedEvents ?? 0, 0, "nothing skipped");
  assert.deepEqual(heard.patches, expected.decoded.patches, "the send decodes to what the CLI's render decodes to");
  return path;
}

/** What the CLI renders for the House Kit at morph 0, and what that decodes to. */
async function reference() {
  const args = join(artifacts, "loopback-kit-args.json");
  writeFileSync(args, JSON.stringify({ instruments: (await houseKit()).map(({ instrument, left, right }) => ({ instrument, left, right, morph: 0 })), sampleRate: RATE }));
  const raw = join(artifacts, "loopback-kit.f32");
  execFileSync(cli, ["call", "po32_render_kit", "--args-file", args, "--out", raw]);
  const bytes = readFileSync(raw);
  const pcm = new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  const wav = join(artifacts, "loopback-kit.wav");
  writeFloatWav(wav, pcm, RATE);
  return { seconds: pcm.length / RATE, decoded: cliDecode(wav) };
}

/** Puts another backup in the Studio (a rendered snapshot opened as a WAV and loaded), so the kit's return shows. */
async function loadOtherBackup(run) {
  const params = (n) => Object.fromEntries(PARAM_KEYS.map((key, i) => [key, ((n * 5 + i * 3 + run) % 19) / 18]));
  const args = join(artifacts, `loopback-other-${run}.json`);
  writeFileSync(
    args,
    JSON.stringify({
      instruments: Array.from({ length: 16 }, (_, i) => ({ instrument: i + 1, left: params(i), right: params(i + 30), morph: 0 })),
      patterns: [{ patternNumber: 0, steps: [{ step: 0, instrument: 1, fillRate: 1, accent: true }] }],
      tempo: 100,
      swingTimes12: 0,
      patternChain: [0],
      sampleRate: RATE,
    }),
  );
  const wav = join(artifacts, `loopback-other-${run}.wav`);
  execFileSync(cli, ["po32", "render", "snapshot", args, "-o", wav]);
  await app.session.execute(
    `const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));
     const input = document.querySelector('[data-testid="receive-file-input"]');
     const files = new DataTransfer();
     files.items.add(new File([bytes], arguments[0], { type: "audio/wav" }));
     input.files = files.files;
     input.dispatchEvent(new Event("change", { bubbles: true }));`,
    [`loopback-other-${run}.wav`, readFileSync(wav).toString("base64")],
  );
  await answerQuestion();
  await until(async () => (await receiveView()) === "done", "the other backup to read", 60000);
  await ui.click("receive-load-studio");
  await ui.waitFor("page-studio");
  await until(async () => (await readStore("session", "studio"))?.snapshot?.tempo === 100, "the other backup in the Studio", 15000);
  await ui.click("nav-transfer");
  await ui.waitFor("receive-section");
}

async function answerQuestion() {
  if (await ui.waitFor("receive-question", 1000).then(() => true, () => false)) {
    await ui.click("receive-question-confirm");
    await until(async () => !(await ui.present("receive-question")), "the question to close");
  }
}

/** Records one take of `path` played into the microphone; it must read whole at once. */
async function receive(path) {
  await ui.tap("receive-record");
  await until(async () => (await capture()) === "armed", "the armed state", 20000);
  const playing = sound.playIntoApp(path);
  await until(async () => (await capture()) === "recording", "the take to start on the sound", 15000);
  await playing;
  const view = await until(async () => {
    const shown = await receiveView();
    return (await capture()) === "idle" && ["done", "takes", "failed"].includes(shown) ? shown : null;
  }, "the take to end by itself and be read", 60000);
  if (view === "failed") assert.fail(`the take failed: ${await ui.textOf("receive-failed-message")}`);
  if (view === "takes") assert.fail(`the take did not read whole: ${await ui.textOf("takes-card-title")} — ${await ui.textOf("takes-card-rows")}`);
}

/** Puts the House Kit back in the Studio (Settings, Restore Demo Kit), so it is what "Kit" sends. */
async function restoreHouseKit() {
  await ui.click("nav-settings");
  await answerQuestion();
  await ui.click("restore-demo-kit");
  await ui.click("restore-demo-plain");
  await until(async () => (await readStore("session", "studio"))?.snapshot?.tempo === 124, "the House Kit in the Studio", 15000);
  await ui.click("nav-transfer");
  await ui.waitFor("receive-section");
}

/** The shown result's title, or a failure that says what the page shows instead. */
async function resultTitle() {
  if (!(await ui.waitFor("receive-result-title", 5000).then(() => true, () => false))) {
    assert.fail(`no result shown (receive view ${await receiveView()}, capture ${await capture()}):\n${await ui.text()}`);
  }
  return ui.textOf("receive-result-title");
}

for (let run = 1; run <= 5; run++) {
  test(`run ${run}: the House Kit sent, recorded and played back into the app is the Studio's kit again`, async (t) => {
    if (nativeAudio) return t.skip(`the shell has no native audio in and out here (${nativeAudio})`);
    await restoreHouseKit();
    const expected = await reference();
    assert.equal(expected.decoded.patches.length, 32);
    const kit = await houseKit();
    const sent = await sendAndRecord(run, expected);

    await loadOtherBackup(run);
    await receive(sent);
    assert.equal(await resultTitle(), "Backup Ready");
    assert.match(await ui.textOf("receive-result-summary"), /^16 sounds and 0 patterns came through\./);
    await ui.click("receive-load-studio");
    await answerQuestion();
    await ui.waitFor("page-studio");
    let far = [];
    await until(async () => {
      const snapshot = (await readStore("session", "studio"))?.snapshot;
      if (!snapshot) return false;
      far = [];
      for (const sound of kit) {
        const held = snapshot.instruments.find((i) => i.instrument === sound.instrument);
        for (const side of ["left", "right"]) {
          for (const key of PARAM_KEYS) {
            if (Math.abs(held[side][key] - sound[side][key]) > STEP) far.push(`sound ${sound.instrument} ${side === "left" ? "A" : "B"} ${key}: ${held[side][key]} for ${sound[side][key]}`);
          }
        }
      }
      return far.length === 0;
    }, "the Studio to hold the House Kit again", 15000).catch(() => assert.fail(`the Studio's sounds are not the House Kit's: ${far.slice(0, 5).join("; ")}`));
    if (run === 1) {
      await ui.click("nav-transfer");
      await ui.waitFor("receive-section");
      await app.session.execute(`document.querySelector('[data-testid="receive-result"]')?.scrollIntoView({ block: "end" });`);
      await sleep(400);
      await ui.keepScreenshot("loopback-received");
    }
    await ui.click("nav-transfer");
    await ui.waitFor("receive-section");
  });
}
